#include "app/core/providers/repository_providers.h"

#include "app/core/providers/unbound_service.h"

namespace sorvantik {

const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider(
    QStringLiteral("classRepositoryProvider"),
    unboundService<std::shared_ptr<IClassRepository>>(QStringLiteral("classRepositoryProvider")));
const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider(
    QStringLiteral("webUntisMappingRepositoryProvider"),
    unboundService<std::shared_ptr<IWebUntisMappingRepository>>(QStringLiteral("webUntisMappingRepositoryProvider")));
const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider(
    QStringLiteral("holidayRepositoryProvider"),
    unboundService<std::shared_ptr<IHolidayRepository>>(QStringLiteral("holidayRepositoryProvider")));
const Provider<std::shared_ptr<IUntisLessonRepository>> untisLessonRepositoryProvider(
    QStringLiteral("untisLessonRepositoryProvider"),
    unboundService<std::shared_ptr<IUntisLessonRepository>>(QStringLiteral("untisLessonRepositoryProvider")));
const Provider<std::shared_ptr<ISemesterShiftPreview>> semesterShiftPreviewServiceProvider(
    QStringLiteral("semesterShiftPreviewServiceProvider"),
    unboundService<std::shared_ptr<ISemesterShiftPreview>>(QStringLiteral("semesterShiftPreviewServiceProvider")));

}  // namespace sorvantik
