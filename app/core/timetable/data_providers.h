#pragma once

#include "packages/injection/provider.h"
#include "packages/timetable/i_lesson_day_holidays.h"
#include "packages/timetable/i_schedule_repository.h"
#include "packages/timetable/i_timegrid_repository.h"

#include <memory>

namespace sorvantik {

// Session-only: they need the session's data encryption service.
extern const Provider<std::shared_ptr<IScheduleRepository>> scheduleRepositoryProvider;
// Also saves the grid the WebUntis import fetched.
extern const Provider<std::shared_ptr<ITimegridRepository>> timegridRepositoryProvider;
// The holidays the lesson days skip. The holiday repository binds it (getHolidays of the label,
// each holiday's span); until then reading it fails with a StateError naming it.
extern const Provider<std::shared_ptr<ILessonDayHolidays>> lessonDayHolidaysProvider;

}  // namespace sorvantik
