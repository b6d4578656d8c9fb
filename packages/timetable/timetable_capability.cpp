/*
 * Wires the timetable services to the given ports and returns them as command and query objects.
 * Reads and writes of one area go through the same service object.
 */
#include "packages/timetable/timetable_capability.h"

#include "packages/timetable/lesson_days/lesson_day_service.h"

namespace sorvantik {

TimetableCapability
buildTimetableCapability(std::shared_ptr<ISchoolYearBoundsQueries> bounds, std::shared_ptr<IClassInventory> classes,
                         std::shared_ptr<ILessonDayHolidays> holidays, std::shared_ptr<IScheduleRepository> schedules,
                         std::shared_ptr<ITimegridRepository> timegrid, std::function<CalendarDay()> today)
{
    // Copies the three pointers, because the lesson day service below takes them by move; built
    // after it, this service would get null pointers.
    auto timetable = std::make_shared<TimetableService>(schedules, classes, bounds);
    auto grid = std::make_shared<TimegridService>(std::move(timegrid));
    auto lessonDays =
        std::make_shared<LessonDayService>(std::move(schedules), std::move(classes), std::move(holidays),
                                           std::move(bounds), ScheduleCalculationService(), std::move(today));
    return TimetableCapability{std::move(lessonDays), std::make_shared<TimegridCommands>(grid), grid,
                               std::make_shared<TimetableCommands>(timetable), timetable};
}

}  // namespace sorvantik
