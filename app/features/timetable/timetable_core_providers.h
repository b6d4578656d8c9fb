#pragma once

#include "app/features/timetable/timetable_expanded_notifier.h"
#include "app/features/timetable/timetable_nav_controller.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/injection/family.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>

namespace sorvantik {

// The inputs of the week and the screen's own state; all of the session container.

// Every class of the account, all school years; kept for the session.
extern const StreamProvider<QList<SchoolClassEntity>> allClassesProvider;
// The own lessons of the viewed school year valid in the week of a Monday; while watched.
extern const Family<StreamProvider<QList<ScheduleEntity>>, CalendarDay> allSchedulesProvider;
// The stored time grid, one shared list per delivery; kept for the session.
extern const StreamProvider<TimegridUnitList> timegridProvider;

// The shown week and weekday; kept for the session.
extern const NotifierProvider<TimetableNavController> timetableNavProvider;
// Whether the later periods are shown; kept for the session.
extern const NotifierProvider<TimetableExpandedNotifier> timetableExpandedProvider;
// The classes of the viewed school year: activeYearClassesProvider under the timetable's name.
extern const Provider<QList<SchoolClassEntity>>& activeClassesProvider;

}  // namespace sorvantik
