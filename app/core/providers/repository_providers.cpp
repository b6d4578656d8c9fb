#include "app/core/providers/repository_providers.h"

#include "app/core/providers/unbound_service.h"

namespace sorvantik {

const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider =
    unboundProvider<std::shared_ptr<IClassRepository>>(QStringLiteral("classRepositoryProvider"));
const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider =
    unboundProvider<std::shared_ptr<IWebUntisMappingRepository>>(QStringLiteral("webUntisMappingRepositoryProvider"));
const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider =
    unboundProvider<std::shared_ptr<IHolidayRepository>>(QStringLiteral("holidayRepositoryProvider"));
const Provider<std::shared_ptr<IUntisLessonRepository>> untisLessonRepositoryProvider =
    unboundProvider<std::shared_ptr<IUntisLessonRepository>>(QStringLiteral("untisLessonRepositoryProvider"));
const Provider<std::shared_ptr<ISemesterShiftPreview>> semesterShiftPreviewServiceProvider =
    unboundProvider<std::shared_ptr<ISemesterShiftPreview>>(QStringLiteral("semesterShiftPreviewServiceProvider"));

}  // namespace sorvantik
