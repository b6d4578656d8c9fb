/*
 * Wires the settings from the repository outwards. The row stream feeds the snapshot, the snapshot
 * gives the region and the synced colour, and the region gives the wording and the decimal
 * separator. One-shot reads and the write commands stand on the same repository, so a write does
 * not notify the derived providers itself: they follow when the stream delivers the changed rows.
 */
#include "app/core/settings/settings_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/providers/theme_providers.h"
#include "packages/class_register/classes/setting_key.h"
#include "app/core/utils/async_join.h"
#include "packages/settings/settings_capability.h"

namespace sorvantik {

// Declared with the repositories (app/core/providers/repository_providers.h); the settings rows are
// the core's own, the other repositories are defined by their features.
const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider(
    QStringLiteral("settingsRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ISettingsRepository> {
        return std::make_shared<SettingsRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

const StreamProvider<QList<AppSettingEntity>>
    settingsStreamProvider(QStringLiteral("settingsStreamProvider"),
                           [](Ref& ref) { return ref.watch(settingsRepositoryProvider)->watchSettings(); });

// An empty list stands in while there are no rows to display, so the providers below get a usable
// snapshot and need no loading state of their own.
const Provider<SettingsSnapshot> settingsSnapshotProvider(QStringLiteral("settingsSnapshotProvider"), [](Ref& ref) {
    return SettingsSnapshot::of(displayOr(ref.watch(settingsStreamProvider), QList<AppSettingEntity>()));
});

namespace {

// Local to this file; settingsQueriesProvider takes the query object out of it.
const Provider<SettingsCapability>
    settingsCapabilityProvider(QStringLiteral("settingsCapabilityProvider"),
                               [](Ref& ref) { return buildSettingsCapability(ref.watch(settingsRepositoryProvider)); });

}  // namespace

const Provider<std::shared_ptr<ISettingsQueries>>
    settingsQueriesProvider(QStringLiteral("settingsQueriesProvider"),
                            [](Ref& ref) { return ref.watch(settingsCapabilityProvider).settingsQueries; });

// The accent commands below are built on this same object, so an accent write and any other
// settings write meet in one busy check.
const Provider<std::shared_ptr<SettingsCommands>>
    settingsCommandsProvider(QStringLiteral("settingsCommandsProvider"), [](Ref& ref) {
        return std::make_shared<SettingsCommands>(ref.watch(settingsRepositoryProvider));
    });

const Provider<std::shared_ptr<ThemeColorCommands>>
    themeColorCommandsProvider(QStringLiteral("themeColorCommandsProvider"), [](Ref& ref) {
        // The notifier is fetched once, while the provider is built, and kept in the callback,
        // which therefore needs no Ref later. It changes only the colour shown here; storing is
        // left to the settings commands.
        std::function<void(quint32)> apply = [notifier = ref.container().notifier(themeColorProvider)](quint32 argb) {
            notifier->setColor(argb);
        };
        return std::make_shared<ThemeColorCommands>(ref.watch(settingsCommandsProvider), std::move(apply));
    });

// A row that does not decode gives no colour: its default (0) would paint everything transparent.
const Provider<std::optional<quint32>>
    syncedThemeColorProvider(QStringLiteral("syncedThemeColorProvider"), [](Ref& ref) {
        return ref.watch(settingsSnapshotProvider).stored(SettingKeys::themeColor);
    });

// Country and region are taken from one snapshot, so a selection does not mix two states of the
// rows.
const Provider<RegionSelection> regionSelectionProvider(QStringLiteral("regionSelectionProvider"), [](Ref& ref) {
    return RegionSelection::fromSnapshot(ref.watch(settingsSnapshotProvider));
});

const Provider<Terminology> terminologyProvider(QStringLiteral("terminologyProvider"), [](Ref& ref) {
    return Terminology::forCountry(ref.watch(regionSelectionProvider).country);
});

const Provider<DecimalSeparator> decimalSeparatorProvider(QStringLiteral("decimalSeparatorProvider"), [](Ref& ref) {
    // With "CH" a grade of five and a half is written 5.5, with "AT" or "DE" 5,5. The comparison
    // is exact, so any other text falls to the comma.
    return ref.watch(regionSelectionProvider).country == u"CH" ? DecimalSeparator(DecimalSeparator::point)
                                                               : DecimalSeparator(DecimalSeparator::comma);
});

}  // namespace sorvantik
