/*
 * Serves the signed-in user's own account: its status, the end of onboarding, the encryption check
 * and consent to the legal texts. Each handler starts with authenticate(), which supplies the
 * caller's account, and takes the account id from there, not from the request. Changes are written
 * column by column through the account table. Status and consent both answer with statusObject(),
 * so a client can read the two in the same way.
 */
#include "server/auth/account_routes.h"

#include "server/auth/account_status.h"
#include "server/auth/bearer_gate.h"
#include "server/http/http_failure.h"

namespace sorvantik::server {

namespace {

// An optional text member: none when absent, 400 when of another type.
std::optional<QString> optionalText(const nlohmann::ordered_json& body, const char* key)
{
    const auto it = body.find(key);
    // JSON null counts as absent, so a client may send both versions and leave one of them null.
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

AccountRoutes::AccountRoutes(ServerState& state)
    : m_state(state)
{
}

void AccountRoutes::install(Router& router)
{
    router.add(QStringLiteral("GET"), QStringLiteral("/auth/status"), bound(this, &AccountRoutes::status));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/complete-onboarding"),
               bound(this, &AccountRoutes::completeOnboarding));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/encryption-check"),
               bound(this, &AccountRoutes::encryptionCheck));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/consent"), bound(this, &AccountRoutes::consent));
}

QCoro::Task<HttpResponse> AccountRoutes::status(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    // Built from the account that authenticate() loaded, against the legal versions in force now.
    co_return HttpResponse::json(200, statusObject(caller.account, m_state.config.legal));
}

QCoro::Task<HttpResponse> AccountRoutes::completeOnboarding(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    // The flag is set without looking at its old value, so a repeated call changes nothing and
    // also gets 204.
    m_state.accounts.set(caller.account.id, AccountColumn::onboarded, true);
    co_return HttpResponse::empty(204);
}

QCoro::Task<HttpResponse> AccountRoutes::encryptionCheck(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    // The text must be present before anything is stored; it then replaces the earlier check.
    const QString check = requiredText(request.jsonObject(), "encryption_check");
    m_state.accounts.set(caller.account.id, AccountColumn::encryptionCheck, check);
    co_return HttpResponse::empty(204);
}

QCoro::Task<HttpResponse> AccountRoutes::consent(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const auto body = request.jsonObject();
    const auto terms = optionalText(body, "terms_version");
    const auto privacy = optionalText(body, "privacy_version");
    const LegalVersions& legal = m_state.config.legal;
    // Both versions are compared before either is stored. If the terms match but the privacy
    // version is stale, the answer is 409 and the terms are not recorded either. A body with
    // neither version passes, writes nothing and gets the current status.
    if ((terms && *terms != legal.terms) || (privacy && *privacy != legal.privacy)) {
        // The headers tell the client which versions are in force; the impressum version is sent
        // along although consent does not compare it.
        co_return HttpResponse::error(409, QStringLiteral("legal_version_mismatch"))
            .withHeader("X-Terms-Version", legal.terms.toUtf8())
            .withHeader("X-Privacy-Version", legal.privacy.toUtf8())
            .withHeader("X-Impressum-Version", legal.impressum.toUtf8());
    }
    // One transaction, so that a failure in the second write does not leave half a consent behind.
    m_state.store.transaction([&] {
        if (terms) {
            m_state.accounts.set(caller.account.id, AccountColumn::acceptedTerms, *terms);
        }
        if (privacy) {
            m_state.accounts.set(caller.account.id, AccountColumn::acceptedPrivacy, *privacy);
        }
    });
    // The account is read again because caller.account still holds the values from before the
    // write and would report the consent as missing.
    co_return HttpResponse::json(200, statusObject(*m_state.accounts.byId(caller.account.id), legal));
}

}  // namespace sorvantik::server
