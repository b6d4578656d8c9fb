/*
 * Wires the retention service to the session's repositories and turns stored settings into values
 * the app can watch. One file-local capability provider builds the service; the commands provider
 * and the session binding for the queries both take their half from it, so writes and queries
 * share one service. The mode, announcement and trace providers do not go through the service:
 * they parse the settings snapshot, so a saved value reaches them by way of that snapshot.
 */
#include "app/core/retention/retention_providers.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/retention/retention_capability.h"
#include "app/core/school_year/data_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/settings/region_selection.h"

namespace sorvantik {

namespace {

const Provider<std::shared_ptr<RetentionCapability>>
    retentionCapabilityProvider(QStringLiteral("_retentionCapabilityProvider"), [](Ref& ref) {
        // Today and now are read at each call. A service kept past this build (a purge still
        // running) no longer reaches the container and asks the clock itself.
        Container* container = &ref.container();
        // Tells later calls whether this build is still the current one; the raw container pointer
        // may be followed only while it is.
        const BuildToken token = ref.token();
        const std::shared_ptr<const Clock> clock = ref.read(clockProvider);
        RetentionServiceParts parts;
        parts.database = ref.watch(tableAccessProvider);
        parts.classes = ref.watch(classInventoryProvider);
        parts.purge = ref.watch(retentionPurgeProvider);
        parts.inventory = ref.watch(retentionInventoryProvider);
        parts.holidays = ref.watch(holidayRepositoryProvider);
        parts.schoolYears = ref.watch(schoolYearRepositoryProvider);
        parts.settings = ref.watch(settingsRepositoryProvider);
        parts.bounds = ref.watch(schoolYearBoundsQueriesProvider);
        // While the build is current, today comes from todayProvider; afterwards the captured
        // clock's local day takes its place and the container pointer is not touched.
        parts.today = [container, token, clock] {
            return token.isCurrent() ? container->read(todayProvider) : clock->now().toLocalDay();
        };
        parts.now = [clock] { return clock->now(); };
        return std::make_shared<RetentionCapability>(
            buildRetentionCapability(std::move(parts), ref.watch(retentionSnoozeProvider)));
    });

// Gives nullopt for a key the snapshot does not have, so the parsers can tell an absent value from
// a stored one.
std::optional<QString> textOf(const SettingsSnapshot& snapshot, const SettingKey<QString>& key)
{
    return snapshot.has(key) ? std::optional(snapshot.read(key)) : std::nullopt;
}

}  // namespace

const Provider<std::shared_ptr<RetentionCommands>> retentionCommandsProvider =
    sessionOnly<std::shared_ptr<RetentionCommands>>(QStringLiteral("retentionCommandsProvider"), [](Ref& ref) {
        return ref.watch(retentionCapabilityProvider)->commands;
    });

const Provider<RetentionMode> retentionModeProvider(QStringLiteral("retentionModeProvider"), [](Ref& ref) {
    const SettingsSnapshot snapshot = ref.watch(settingsSnapshotProvider);
    // The mode text and the country come from the same snapshot, so the two cannot stem from
    // different states of the settings.
    return retentionModeFromSetting(textOf(snapshot, SettingKeys::retentionMode),
                                    RegionSelection::fromSnapshot(snapshot).chosenCountry);
});

const Provider<std::optional<RetentionAnnouncement>>
    retentionAnnouncementProvider(QStringLiteral("retentionAnnouncementProvider"), [](Ref& ref) {
        return RetentionAnnouncement::fromJson(
            textOf(ref.watch(settingsSnapshotProvider), SettingKeys::retentionAnnouncement));
    });

const Provider<std::optional<RetentionTrace>>
    retentionTraceProvider(QStringLiteral("retentionTraceProvider"), [](Ref& ref) {
        return RetentionTrace::fromJson(textOf(ref.watch(settingsSnapshotProvider), SettingKeys::retentionLastPurge));
    });

std::vector<Override> retentionSessionBindings()
{
    return {retentionQueriesProvider.overrideWith([](Ref& ref) -> std::shared_ptr<IRetentionQueries> {
        return ref.watch(retentionCapabilityProvider)->queries;
    })};
}

}  // namespace sorvantik
