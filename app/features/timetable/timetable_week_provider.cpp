/*
 * Gathers the inputs of one week and computes the week from them. The provider function watches
 * the inputs, passes on an error or a loading state, and otherwise hands their values to
 * assembleTimetableWeek, which leaves the merging rules to TimetableMergeHelper. The result is
 * again an AsyncValue, so a failed computation looks like a failed input.
 */
#include "app/features/timetable/timetable_week_provider.h"

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/utils/async_join.h"
#include "app/features/timetable/live_lessons_provider.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_merge_helper.h"

namespace sorvantik {

TimetableWeek assembleTimetableWeek(const TimetableWeekInputs& in)
{
    const DaySlots slots = DaySlots::cached(in.units);
    // One grid serves all five days; index 0 is Monday.
    const QList<DaySlots> daySlots(5, slots);
    QList<TimetableDayData> days =
        TimetableMergeHelper::buildGrid(in.viewedLabel, in.classes, in.live.dayEntries, in.holidays, in.live.lessons,
                                        in.monday, in.schedules, in.configs);
    // Counted from the built days, so it has to run before days is moved into the result.
    const int offGrid = TimetableMergeHelper::offGridOwnCount(days, daySlots);
    const DayPeriods weekPeriods = TimetableMergeHelper::computeWeekPeriods(
        in.viewedLabel, daySlots, in.holidays, in.live.lessons, in.monday, in.schedules, in.configs);
    QList<DayPeriods> dayPeriods;
    dayPeriods.reserve(5);
    for (int weekday = 1; weekday <= 5; ++weekday) {
        // Weekday 3, for example, takes the date two days after Monday and the slots at index 2.
        dayPeriods.append(TimetableMergeHelper::computePeriodsForDay(in.viewedLabel, in.monday.addDays(weekday - 1),
                                                                     in.holidays, in.live.lessons, in.schedules,
                                                                     in.configs, daySlots.at(weekday - 1)));
    }
    // The values follow the member order of TimetableWeek. The last two counts are both int, so
    // swapping them would still compile.
    return TimetableWeek{in.monday, std::move(days), weekPeriods,          std::move(dayPeriods),
                         daySlots,  offGrid,         in.live.untimedCount, in.isRefreshing};
}

namespace {

AsyncValue<TimetableWeek> weekOf(Ref& ref, const CalendarDay& monday)
{
    // All asynchronous inputs are watched before the first return, so a change in one of them
    // recomputes the week even while another is loading or failed.
    const AsyncValue<QList<SchoolClassEntity>> classes = ref.watch(allClassesProvider);
    const AsyncValue<QList<ScheduleEntity>> schedules = ref.watch(allSchedulesProvider(monday));
    const AsyncValue<LiveLessons> live = ref.watch(liveLessonsProvider(monday));
    const AsyncValue<TimegridUnitList> units = ref.watch(timegridProvider);
    const QString label = ref.watch(activeYearProvider);
    const AsyncValue<Holidays> holidays = ref.watch(holidaysOfYearProvider(label));

    // The order of the gates decides which error is reported when several inputs failed. Past this
    // block each input has a value, which the requireValue calls below rely on.
    if (const auto held = joinAsyncGate({gate(classes), gate(schedules), gate(live), gate(holidays), gate(units)})) {
        if (held->hasError()) {
            return AsyncValue<TimetableWeek>::error(held->error(), held->stackTrace());
        }
        return AsyncValue<TimetableWeek>::loading();
    }
    try {
        // An input can be loading and still hold its earlier value; the week is then computed from
        // that value and marked as refreshing.
        const bool refreshing = classes.isLoading() || schedules.isLoading() || live.isLoading() || holidays.isLoading()
                                || units.isLoading();
        return AsyncValue<TimetableWeek>::data(assembleTimetableWeek(TimetableWeekInputs{
            monday, label, classes.requireValue(), schedules.requireValue(), live.requireValue(), units.requireValue(),
            holidays.requireValue(), ref.watch(schoolYearConfigProvider), refreshing}));
    } catch (...) {
        // A day outside every school year: the week fails like an input would.
        return AsyncValue<TimetableWeek>::error(std::current_exception(), StackTrace::current());
    }
}

}  // namespace

const Family<Provider<AsyncValue<TimetableWeek>>, CalendarDay>
    timetableWeekProvider(QStringLiteral("timetableWeekProvider"), &weekOf, Lifetime::autoDispose);

}  // namespace sorvantik
