#include "app/core/settings/settings_providers.h"

#include "app/core/providers/repository_providers.h"
#include "app/core/utils/async_join.h"

namespace sorvantik {

const StreamProvider<QList<AppSettingEntity>>
    settingsStreamProvider(QStringLiteral("settingsStreamProvider"),
                           [](Ref& ref) { return ref.watch(settingsRepositoryProvider)->watchSettings(); });

const Provider<std::shared_ptr<SettingsCommands>>
    settingsCommandsProvider(QStringLiteral("settingsCommandsProvider"), [](Ref& ref) {
        return std::make_shared<SettingsCommands>(ref.watch(settingsRepositoryProvider));
    });

const Provider<RegionSelection> regionSelectionProvider(QStringLiteral("regionSelectionProvider"), [](Ref& ref) {
    return RegionSelection::fromSettings(displayOr(ref.watch(settingsStreamProvider), QList<AppSettingEntity>()));
});

const Provider<Terminology> terminologyProvider(QStringLiteral("terminologyProvider"), [](Ref& ref) {
    return Terminology::forCountry(ref.watch(regionSelectionProvider).country);
});

const Provider<DecimalSeparator> decimalSeparatorProvider(QStringLiteral("decimalSeparatorProvider"), [](Ref& ref) {
    return ref.watch(regionSelectionProvider).country == u"CH" ? DecimalSeparator(DecimalSeparator::point)
                                                               : DecimalSeparator(DecimalSeparator::comma);
});

}  // namespace sorvantik
