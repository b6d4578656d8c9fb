#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/time/instant.h"
#include "packages/core/school_year/school_year_scope.h"

#include <QList>
#include <QMap>

#include <chrono>

#include <optional>

namespace sorvantik {

// A run of consecutive due weeks fetched with one request: Monday of the first to Sunday of the last.
struct UntisFetchWindow
{
    DaySpan span;
    QList<CalendarDay> weeks;

    friend bool operator==(const UntisFetchWindow&, const UntisFetchWindow&) = default;
};

// Which weeks the WebUntis import fetches, and from which day on it may delete what WebUntis no
// longer returns. Weeks are named by their Monday; "today" is the local day of now.
struct UntisSyncPolicy
{
    // A forced fetch skips weeks fetched less than this long ago.
    static constexpr std::chrono::seconds forcedRefetchAge{600};

    // The containing day's week alone, or the five weeks around today when it is today's week.
    static QList<CalendarDay> candidateWeeksFor(CalendarDay containing, CalendarDay today);
    static bool isDue(bool force, std::optional<Instant> marker, Instant now, CalendarDay week,
                      const SchoolYearScope& scope);
    // Two weeks before the day's Monday: weeks from here on are refetched daily, and only here may
    // lessons be deleted as orphans.
    static CalendarDay freshZoneStart(CalendarDay day);
    // The Monday of the week of the school year's first day: nothing before it is fetched.
    static CalendarDay archiveFloor(const SchoolYearScope& scope);
    static QList<UntisFetchWindow> planFetchWindows(const QList<CalendarDay>& weeks, bool force,
                                                    const QMap<CalendarDay, Instant>& markers, Instant now,
                                                    const SchoolYearScope& scope);
    // The Mondays of the weeks that lie wholly inside the span.
    static QList<CalendarDay> weeksFullyCovered(const DaySpan& span);
};

}  // namespace sorvantik
