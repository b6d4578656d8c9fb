/*
 * Works out what an account may do from the legal versions it accepted, and builds the status
 * answer from that. Both functions compute from their arguments alone and store nothing.
 */
#include "server/auth/account_status.h"

namespace sorvantik::server {

namespace {

nlohmann::ordered_json textOrNull(const std::optional<QString>& value)
{
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
}

}  // namespace

bool consentRequired(const Account& account, const LegalVersions& legal)
{
    // An acceptance never recorded is compared as empty text. Outdated privacy counts only when
    // the configuration demands consent for it.
    return account.acceptedTerms.value_or(QString()) != legal.terms
           || (legal.privacyRequiresConsent && account.acceptedPrivacy.value_or(QString()) != legal.privacy);
}

nlohmann::ordered_json statusObject(const Account& account, const LegalVersions& legal)
{
    const bool consent = consentRequired(account, legal);
    // With current terms but outdated privacy, access is "full" and privacy_notice true; if
    // privacy requires consent, access is "readonly" and privacy_notice false.
    return {{"has_completed_onboarding", account.onboarded},
            {"recovery_verified", account.recoveryVerified},
            {"encryption_check", textOrNull(account.encryptionCheck)},
            {"access", consent ? "readonly" : "full"},
            {"consent_required", consent},
            {"privacy_notice", !consent && account.acceptedPrivacy.value_or(QString()) != legal.privacy},
            {"deletion_scheduled_for", textOrNull(account.deletionScheduledFor)},
            {"email", account.email.toStdString()}};
}

}  // namespace sorvantik::server
