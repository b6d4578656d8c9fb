#include "app/core/settings/settings_providers.h"

#include "app/core/providers/repository_providers.h"
#include "app/core/utils/async_join.h"
#include "packages/settings/settings_capability.h"

namespace sorvantik {

const StreamProvider<QList<AppSettingEntity>>
    settingsStreamProvider(QStringLiteral("settingsStreamProvider"),
                           [](Ref& ref) { return ref.watch(settingsRepositoryProvider)->watchSettings(); });

const Provider<SettingsSnapshot> settingsSnapshotProvider(QStringLiteral("settingsSnapshotProvider"), [](Ref& ref) {
    return SettingsSnapshot::of(displayOr(ref.watch(settingsStreamProvider), QList<AppSettingEntity>()));
});

namespace {

const Provider<SettingsCapability>
    settingsCapabilityProvider(QStringLiteral("settingsCapabilityProvider"),
                               [](Ref& ref) { return buildSettingsCapability(ref.watch(settingsRepositoryProvider)); });

}  // namespace

const Provider<std::shared_ptr<ISettingsQueries>>
    settingsQueriesProvider(QStringLiteral("settingsQueriesProvider"),
                            [](Ref& ref) { return ref.watch(settingsCapabilityProvider).settingsQueries; });

const Provider<std::shared_ptr<SettingsCommands>>
    settingsCommandsProvider(QStringLiteral("settingsCommandsProvider"), [](Ref& ref) {
        return std::make_shared<SettingsCommands>(ref.watch(settingsRepositoryProvider));
    });

const Provider<RegionSelection> regionSelectionProvider(QStringLiteral("regionSelectionProvider"), [](Ref& ref) {
    return RegionSelection::fromSnapshot(ref.watch(settingsSnapshotProvider));
});

const Provider<Terminology> terminologyProvider(QStringLiteral("terminologyProvider"), [](Ref& ref) {
    return Terminology::forCountry(ref.watch(regionSelectionProvider).country);
});

const Provider<DecimalSeparator> decimalSeparatorProvider(QStringLiteral("decimalSeparatorProvider"), [](Ref& ref) {
    return ref.watch(regionSelectionProvider).country == u"CH" ? DecimalSeparator(DecimalSeparator::point)
                                                               : DecimalSeparator(DecimalSeparator::comma);
});

}  // namespace sorvantik
