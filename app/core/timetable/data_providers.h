#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/injection/provider.h"
#include "packages/timetable/lesson_days/i_lesson_day_holidays.h"
#include "packages/timetable/i_schedule_repository.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"

#include <memory>

namespace sorvantik {

// Session-only: they need the session's data encryption service.
extern const Provider<std::shared_ptr<IScheduleRepository>> scheduleRepositoryProvider;
// timegridRepositoryProvider is declared in app/core/providers/neighbour_providers.h (the WebUntis
// import saves the grid it fetched through it) and defined here.
// The holidays the lesson days skip: the holiday repository's list of the year, hidden ones left out.
extern const Provider<std::shared_ptr<ILessonDayHolidays>> lessonDayHolidaysProvider;

}  // namespace sorvantik
