#pragma once

#include "app/core/timetable/own_timegrid_commands.h"
#include "packages/core/app_constants.h"
#include "packages/core/async/async_value.h"
#include "packages/core/time/day_span.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/timegrid/i_timegrid_queries.h"
#include "packages/timetable/i_timetable_queries.h"
#include "packages/timetable/lesson_span_options.h"
#include "packages/timetable/timegrid/timegrid_commands.h"
#include "packages/timetable/timetable_commands.h"

#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

// The timetable's members of the session; lessonDayQueriesProvider (app/core/providers) is bound
// here too. All are rebuilt with the capability when a repository or port under it is rebuilt.
extern const Provider<std::shared_ptr<ITimetableQueries>> timetableQueriesProvider;
extern const Provider<std::shared_ptr<ITimegridQueries>> timegridQueriesProvider;
// The same object on every read of a session: its entrancy key serialises the timetable writes.
extern const Provider<std::shared_ptr<TimetableCommands>> timetableCommandsProvider;
extern const Provider<std::shared_ptr<TimegridCommands>> timegridCommandsProvider;
extern const Provider<std::shared_ptr<OwnTimegridCommands>> ownTimegridCommandsProvider;

// The watched lessons of a class.
extern const Family<StreamProvider<QList<ScheduleEntity>>, QString> schedulesForClassProvider;
// The watched most recent valid lesson day of a class.
extern const Family<StreamProvider<CalendarDay>, QString> mostRecentValidLessonDateProvider;

// A lesson being placed or moved; compared by value, the day's slots included.
struct LessonSpanOptionsKey
{
    QString classId;
    // The weekday, 1 = Monday.
    int day = 1;
    // The lesson being moved, left out of the collisions.
    std::optional<QString> excludingId;
    int intervalWeeks = 1;
    int period = 1;
    DaySlots slots = DaySlots::of({});
    DaySpan validity{AppConstants::minDbDate(), AppConstants::maxDbDate()};
    // A single lesson the teacher enters by hand: shown beside an imported lesson, never hidden
    // behind it, so the imported lessons leave its lengths as they are.
    bool singleLesson = false;

    friend bool operator==(const LessonSpanOptionsKey&, const LessonSpanOptionsKey&) = default;
    friend bool operator<(const LessonSpanOptionsKey& a, const LessonSpanOptionsKey& b);
};

// The durations a lesson may have there, recomputed on every change of the class's lessons and of
// its imported lessons (a series is not placed where an imported lesson of its class would hide it);
// disposed when nobody listens.
extern const Family<Provider<AsyncValue<LessonSpanOptions>>, LessonSpanOptionsKey> lessonSpanOptionsProvider;

}  // namespace sorvantik
