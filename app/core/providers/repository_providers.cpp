#include "app/core/providers/repository_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/settings/settings_repository_impl.h"

namespace sorvantik {

// The class and pupil repositories are defined by their features (app/features/classes/data,
// app/features/students/data); the settings rows are the core's own.
const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider(
    QStringLiteral("settingsRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ISettingsRepository> {
        return std::make_shared<SettingsRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace sorvantik
