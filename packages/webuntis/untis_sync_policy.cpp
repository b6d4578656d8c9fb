/*
 * Decides which weeks are due for fetching and joins them into request windows. Every week is
 * reduced to its Monday, the key under which markers are looked up. planFetchWindows asks isDue
 * about each week; the functions keep no state, and the current time is passed in.
 */
#include "packages/webuntis/untis_sync_policy.h"

#include <algorithm>

namespace sorvantik {

// With today on 2025-09-10, any day of that week gives the Mondays from 2025-08-25 to 2025-09-22;
// a day in another week gives just its own Monday.
QList<CalendarDay> UntisSyncPolicy::candidateWeeksFor(CalendarDay containing, CalendarDay today)
{
    const CalendarDay week = containing.startOfWeek();
    const CalendarDay current = today.startOfWeek();
    if (week != current) {
        return {week};
    }
    return {current.addWeeks(-2), current.addWeeks(-1), current, current.addWeeks(1), current.addWeeks(2)};
}

bool UntisSyncPolicy::isDue(bool force, std::optional<Instant> marker, Instant now, CalendarDay week,
                            const SchoolYearScope& scope)
{
    const CalendarDay monday = week.startOfWeek();
    // Tested first, so neither a missing marker nor force brings back a week before the school
    // year.
    if (monday < archiveFloor(scope)) {
        return false;
    }
    if (!marker) {
        return true;
    }
    // Force replaces the daily rule at any age of the week: a marker 599 seconds old is not due,
    // one 600 seconds old is.
    if (force) {
        return now.since(*marker) >= forcedRefetchAge;
    }
    const CalendarDay today = now.toLocalDay();
    if (monday >= freshZoneStart(today)) {
        // Compares local days, not elapsed hours: a week marked at 23:50 is due again after
        // midnight. Marked weeks before the fresh zone are refetched only by force.
        return marker->toLocalDay() < today;
    }
    return false;
}

CalendarDay UntisSyncPolicy::freshZoneStart(CalendarDay day)
{
    return day.startOfWeek().addWeeks(-2);
}

CalendarDay UntisSyncPolicy::archiveFloor(const SchoolYearScope& scope)
{
    return scope.from.startOfWeek();
}

QList<UntisFetchWindow> UntisSyncPolicy::planFetchWindows(const QList<CalendarDay>& weeks, bool force,
                                                          const QMap<CalendarDay, Instant>& markers, Instant now,
                                                          const SchoolYearScope& scope)
{
    QList<CalendarDay> mondays;
    for (const CalendarDay week : weeks) {
        mondays.append(week.startOfWeek());
    }
    // std::unique removes only neighbouring duplicates, and the grouping below relies on ascending
    // order.
    std::sort(mondays.begin(), mondays.end());
    mondays.erase(std::unique(mondays.begin(), mondays.end()), mondays.end());

    QList<QList<CalendarDay>> groups;
    for (const CalendarDay monday : mondays) {
        const auto marker = markers.constFind(monday);
        const std::optional<Instant> markedAt =
            marker == markers.cend() ? std::nullopt : std::optional<Instant>(*marker);
        if (!isDue(force, markedAt, now, monday, scope)) {
            continue;
        }
        // Due Mondays 1, 8 and 22 September give two groups, 1 to 14 and 22 to 28 September. A
        // week that is not due also splits a run.
        if (!groups.isEmpty() && groups.last().last().addWeeks(1) == monday) {
            groups.last().append(monday);
        } else {
            groups.append({monday});
        }
    }
    QList<UntisFetchWindow> windows;
    for (const QList<CalendarDay>& group : groups) {
        windows.append(UntisFetchWindow{DaySpan(group.first(), group.last().addDays(6)), group});
    }
    return windows;
}

QList<CalendarDay> UntisSyncPolicy::weeksFullyCovered(const DaySpan& span)
{
    CalendarDay monday = span.start().startOfWeek();
    // A span starting midweek loses that first week: 3 to 21 September 2025 gives the Mondays 8
    // and 15, the latter because its Sunday is the span's last day.
    if (monday != span.start()) {
        monday = monday.addWeeks(1);
    }
    QList<CalendarDay> weeks;
    for (; monday.addDays(6) <= span.end(); monday = monday.addWeeks(1)) {
        weeks.append(monday);
    }
    return weeks;
}

}  // namespace sorvantik
