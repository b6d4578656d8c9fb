#include "app/core/providers/repository_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/unbound_service.h"
#include "app/core/settings/settings_repository_impl.h"

namespace sorvantik {

const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider =
    unboundProvider<std::shared_ptr<IClassRepository>>(QStringLiteral("classRepositoryProvider"));
const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider =
    unboundProvider<std::shared_ptr<IWebUntisMappingRepository>>(QStringLiteral("webUntisMappingRepositoryProvider"));
const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider =
    unboundProvider<std::shared_ptr<IHolidayRepository>>(QStringLiteral("holidayRepositoryProvider"));
const Provider<std::shared_ptr<IUntisLessonRepository>> untisLessonRepositoryProvider =
    unboundProvider<std::shared_ptr<IUntisLessonRepository>>(QStringLiteral("untisLessonRepositoryProvider"));
const Provider<std::shared_ptr<IStudentRepository>> studentRepositoryProvider =
    unboundProvider<std::shared_ptr<IStudentRepository>>(QStringLiteral("studentRepositoryProvider"));
const Provider<std::shared_ptr<IStudentEventRepository>> studentEventRepositoryProvider =
    unboundProvider<std::shared_ptr<IStudentEventRepository>>(QStringLiteral("studentEventRepositoryProvider"));
const Provider<std::shared_ptr<IDailyStudentStatusRepository>> dailyStudentStatusRepositoryProvider =
    unboundProvider<std::shared_ptr<IDailyStudentStatusRepository>>(QStringLiteral("dailyStudentStatusRepositoryProvider"));

const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider(
    QStringLiteral("settingsRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ISettingsRepository> {
        return std::make_shared<SettingsRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace sorvantik
