/*
 * Chooses what the account banner shows from the access status and the last quarantine notice. The
 * checks run from the most to the least pressing and the first match returns, so a lower notice
 * stays hidden until those above it are gone. accessBarData feeds the same choice from providers.
 */
#include "app/core/account_banner/access_bar_data.h"

#include "app/core/access/access_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "packages/injection/ref.h"

namespace sorvantik {

std::optional<AccessBarData> accessBarDataFor(const AccessStatus& status, const QuarantineNotice* quarantine)
{
    // Comes before the consent check, so an account marked for deletion shows no consent button
    // even if a consent is pending as well.
    if (const std::optional<Instant>& deletion = status.deletionScheduledAt()) {
        return AccessBarData{
            iconText(materialIcon<"delete_forever">()),
            QStringLiteral("Löschung dieses Kontos vorgemerkt für ")
                + DateHelper::formatDayMonthYear(deletion->toUtcDay())
                + QStringLiteral(" – abbrechen über den Link in der Mail oder in deiner Kontoverwaltung."),
            AccessBarTone::error, AccessBarAction::none};
    }
    // Both conditions are needed: a consent that is due while full access remains does not raise
    // this bar.
    if (!status.fullAccess() && status.needsConsent()) {
        return AccessBarData{iconText(materialIcon<"gavel">()),
                             QStringLiteral("Aktualisierte AGB – bitte zustimmen, um weiter zu bearbeiten."),
                             AccessBarTone::error, AccessBarAction::consentZustimmen};
    }
    if (quarantine != nullptr) {
        // Another state, or a count of 0, falls through to the privacy notice. A count of 1 takes
        // the singular sentence; 3 gives "3 Änderungen konnten nicht synchronisiert werden."
        if (const auto* failed = std::get_if<QuarantineSyncFailed>(&quarantine->state); failed && failed->count > 0) {
            const QString text = failed->count == 1
                                     ? QStringLiteral("1 Änderung konnte nicht synchronisiert werden.")
                                     : QString::number(failed->count)
                                           + QStringLiteral(" Änderungen konnten nicht synchronisiert werden.");
            return AccessBarData{iconText(materialIcon<"sync_problem">()), text, AccessBarTone::warning,
                                 AccessBarAction::retry};
        }
    }
    if (status.privacyNoticeChanged()) {
        return AccessBarData{iconText(materialIcon<"info">()), QStringLiteral("Aktualisierte Datenschutzerklärung."),
                             AccessBarTone::info, AccessBarAction::consentVerstanden};
    }
    return std::nullopt;
}

std::optional<AccessBarData> accessBarData(Ref& ref)
{
    const AccessStatusRef status = ref.watch(accessStatusProvider);
    const AsyncValue<QuarantineNotice> quarantine = ref.watch(quarantineNoticeProvider);
    // The pointer refers into the local above, which lives until the call is over; it is null
    // while no value has been loaded.
    return accessBarDataFor(*status, quarantine.valueOrNull());
}

}  // namespace sorvantik
