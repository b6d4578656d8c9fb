#pragma once

#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/timetable/lesson_days/i_lesson_day_holidays.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"
#include "packages/timetable/i_schedule_repository.h"
#include "packages/timetable/schedule_calculation_service.h"

#include <functional>
#include <memory>

namespace sorvantik {

// The lesson days of a class from its stored lessons, its school year and that year's holidays.
class LessonDayService final : public ILessonDayQueries
{
public:
    LessonDayService(std::shared_ptr<IScheduleRepository> schedules, std::shared_ptr<IClassInventory> classes,
                     std::shared_ptr<ILessonDayHolidays> holidays, std::shared_ptr<ISchoolYearBoundsQueries> bounds,
                     ScheduleCalculationService calculation, std::function<CalendarDay()> today);

    QCoro::Task<CalendarDay> getMostRecentValidLessonDate(QString classId, std::optional<CalendarDay> today) override;
    Stream<CalendarDay> watchMostRecentValidLessonDate(QString classId) override;
    QCoro::Task<std::function<bool(CalendarDay)>> getSelectableLessonDayPredicate(QString classId,
                                                                                  CalendarDay selected) override;

private:
    struct Parts
    {
        std::shared_ptr<IScheduleRepository> schedules;
        std::shared_ptr<IClassInventory> classes;
        std::shared_ptr<ILessonDayHolidays> holidays;
        std::shared_ptr<ISchoolYearBoundsQueries> bounds;
        ScheduleCalculationService calculation;
        std::function<CalendarDay()> today;
    };

    // The most recent valid lesson day for these schedules of the class.
    static QCoro::Task<CalendarDay> mostRecentFor(std::shared_ptr<const Parts> parts, QString classId,
                                                  QList<ScheduleEntity> schedules, CalendarDay today);

    // Shared with the runs and watches that may outlive the service.
    std::shared_ptr<const Parts> m_parts;
};

}  // namespace sorvantik
