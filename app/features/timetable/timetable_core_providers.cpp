/*
 * Connects the timetable to its data: classes, schedules and time grid are streams from the query
 * providers, while navigation and the expanded switch are notifiers. Because the streams watch
 * their query providers, a replaced one leads to a new stream.
 */
#include "app/features/timetable/timetable_core_providers.h"

#include "app/core/school_year/active_year.h"
#include "app/core/timetable/providers.h"
#include "app/features/classes/providers.h"

namespace sorvantik {

const StreamProvider<QList<SchoolClassEntity>> allClassesProvider(QStringLiteral("allClassesProvider"), [](Ref& ref) {
    return ref.watch(classQueriesProvider)->watchClasses();
});

const Family<StreamProvider<QList<ScheduleEntity>>, CalendarDay> allSchedulesProvider(
    QStringLiteral("allSchedulesProvider"),
    [](Ref& ref, const CalendarDay& monday) {
        // The viewed year is watched too, so changing it opens a new query for the same Monday.
        return ref.watch(timetableQueriesProvider)->watchSchedulesForWeek(monday, ref.watch(activeYearProvider));
    },
    Lifetime::autoDispose);

const StreamProvider<TimegridUnitList> timegridProvider(QStringLiteral("timegridProvider"), [](Ref& ref) {
    return ref.watch(timegridQueriesProvider)->watchTimegrid();
});

const NotifierProvider<TimetableNavController> timetableNavProvider(QStringLiteral("timetableNavProvider"), [] {
    return std::make_shared<TimetableNavController>();
});

const NotifierProvider<TimetableExpandedNotifier>
    timetableExpandedProvider(QStringLiteral("timetableExpandedProvider"),
                              [] { return std::make_shared<TimetableExpandedNotifier>(); });

// A reference, not a second provider: both names share one state and one override.
const Provider<QList<SchoolClassEntity>>& activeClassesProvider = activeYearClassesProvider;

}  // namespace sorvantik
