#include "app/core/timetable/data_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/unbound_service.h"
#include "app/core/timetable/schedule_repository_impl.h"
#include "app/core/timetable/timegrid_repository_impl.h"

namespace sorvantik {

const Provider<std::shared_ptr<IScheduleRepository>> scheduleRepositoryProvider(
    QStringLiteral("scheduleRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IScheduleRepository> {
        return std::make_shared<ScheduleRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

const Provider<std::shared_ptr<ITimegridRepository>> timegridRepositoryProvider(
    QStringLiteral("timegridRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ITimegridRepository> {
        return std::make_shared<TimegridRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

const Provider<std::shared_ptr<ILessonDayHolidays>> lessonDayHolidaysProvider =
    unboundProvider<std::shared_ptr<ILessonDayHolidays>>(QStringLiteral("lessonDayHolidaysProvider"));

}  // namespace sorvantik
