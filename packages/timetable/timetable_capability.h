/*
 * Bundles the read and write sides of the timetable, so that a holder needs neither the services
 * nor the repositories behind them. Reads are typed as interfaces, writes as the concrete command
 * classes. buildTimetableCapability fills every member.
 */
#pragma once

#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/timetable/lesson_days/i_lesson_day_holidays.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"
#include "packages/timetable/i_schedule_repository.h"
#include "packages/timetable/timegrid/i_timegrid_queries.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"
#include "packages/timetable/i_timetable_queries.h"
#include "packages/timetable/timegrid/timegrid_commands.h"
#include "packages/timetable/timetable_commands.h"

#include <functional>
#include <memory>

namespace sorvantik {

// The timetable as the session hands it out.
struct TimetableCapability
{
    // Built on the same schedule repository as the timetable members below.
    std::shared_ptr<ILessonDayQueries> lessonDayQueries;
    // Shares its TimegridService with timegridQueries, and the service lives as long as either is
    // held.
    std::shared_ptr<TimegridCommands> timegridCommands;
    std::shared_ptr<ITimegridQueries> timegridQueries;
    // Shares its TimetableService with timetableQueries in the same way.
    std::shared_ptr<TimetableCommands> timetableCommands;
    std::shared_ptr<ITimetableQueries> timetableQueries;
};

// New objects on every call; today is asked at each use.
TimetableCapability
buildTimetableCapability(std::shared_ptr<ISchoolYearBoundsQueries> bounds, std::shared_ptr<IClassInventory> classes,
                         std::shared_ptr<ILessonDayHolidays> holidays, std::shared_ptr<IScheduleRepository> schedules,
                         std::shared_ptr<ITimegridRepository> timegrid, std::function<CalendarDay()> today);

}  // namespace sorvantik
