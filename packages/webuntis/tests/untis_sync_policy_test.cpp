/*
 * Pins down the rules for choosing which calendar weeks to fetch. Candidate weeks are picked
 * around today, each is judged by its last fetch marker, its age and the school year's start, and
 * due weeks are joined into date windows. The last test covers the reverse step, from a span back
 * to the whole weeks in it. Weeks are named by their Monday throughout.
 */
#include "packages/webuntis/untis_sync_policy.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

// A moment of the device's local time, as the teacher sees the clock.
Instant local(int y, int m, int d, int hour, int minute, int second = 0)
{
    // Built in local time because the day change that makes a marker stale is the one on the
    // device's clock, not the one in UTC.
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(hour, minute, second), Qt::LocalTime));
}

// School year 25/26 starts on Thursday 2025-09-04: its floor is Monday 2025-09-01.
const SchoolYearScope y2526{QStringLiteral("25/26"), day(2025, 9, 4), day(2026, 8, 1)};

}  // namespace

TEST(UntisSyncPolicyTest, CandidatesAreTheFiveWeeksAroundTodayOrTheOneAskedFor)
{
    const CalendarDay thursday = day(2026, 6, 11);
    // Sunday 14 June still belongs to today's week of 8 June, so the answer is that week with two
    // on either side.
    EXPECT_EQ(
        UntisSyncPolicy::candidateWeeksFor(day(2026, 6, 14), thursday),
        (QList<CalendarDay>{day(2026, 5, 25), day(2026, 6, 1), day(2026, 6, 8), day(2026, 6, 15), day(2026, 6, 22)}));
    EXPECT_EQ(UntisSyncPolicy::candidateWeeksFor(day(2026, 3, 4), thursday), (QList<CalendarDay>{day(2026, 3, 2)}));
    // 15 June is already next week, so only that week is returned, although it is among the five
    // above.
    EXPECT_EQ(UntisSyncPolicy::candidateWeeksFor(day(2026, 6, 15), thursday), (QList<CalendarDay>{day(2026, 6, 15)}));
}

TEST(UntisSyncPolicyTest, AWeekIsDueByItsMarkerItsAgeAndTheSchoolYearsFirstWeek)
{
    // One minute after the 23:59 marker in the table: a new calendar day is enough, however little
    // time has passed.
    const Instant mondayMidnight = local(2026, 6, 8, 0, 0);
    const Instant later = local(2026, 6, 8, 10, 0);
    struct Case
    {
        const char* name;
        bool force;
        std::optional<Instant> marker;
        Instant now;
        CalendarDay week;
        bool due;
    };
    // Weeks before the floor are not due even when forced. With a marker, force needs it to be at
    // least 600 s old. Without force, a marked week from 25 May on is due once its marker is from
    // an earlier day, while the older week of 18 May stays done.
    const QList<Case> cases{
        {"no marker", false, std::nullopt, later, day(2026, 6, 8), true},
        {"no marker, forced", true, std::nullopt, later, day(2026, 6, 8), true},
        {"floor week of a Thursday start", false, std::nullopt, later, day(2025, 9, 1), true},
        {"before the floor", false, std::nullopt, later, day(2025, 8, 25), false},
        {"before the floor, forced", true, std::nullopt, later, day(2025, 8, 25), false},
        {"fresh, fetched yesterday 23:59, now midnight", false, local(2026, 6, 7, 23, 59), mondayMidnight,
         day(2026, 6, 8), true},
        {"fresh, fetched today", false, local(2026, 6, 8, 0, 1), later, day(2026, 6, 8), false},
        {"fresh zone's first week fetched today", false, local(2026, 6, 8, 0, 1), later, day(2026, 5, 25), false},
        {"fresh zone's first week fetched yesterday", false, local(2026, 6, 7, 9, 0), later, day(2026, 5, 25), true},
        {"forced 599 s after the marker", true, later.minus(std::chrono::seconds(599)), later, day(2026, 6, 8), false},
        {"forced 600 s after the marker", true, later.minus(std::chrono::seconds(600)), later, day(2026, 6, 8), true},
        {"three weeks back, marked long ago", false, local(2026, 1, 5, 8, 0), later, day(2026, 5, 18), false},
        {"three weeks back, forced, 600 s", true, later.minus(std::chrono::seconds(600)), later, day(2026, 5, 18),
         true},
        {"three weeks back, forced, 10 s", true, later.minus(std::chrono::seconds(10)), later, day(2026, 5, 18), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UntisSyncPolicy::isDue(c.force, c.marker, c.now, c.week, y2526), c.due) << c.name;
    }
    // Sunday 14 June lies in the week of 8 June, and two weeks before that is 25 May.
    EXPECT_EQ(UntisSyncPolicy::freshZoneStart(day(2026, 6, 14)), day(2026, 5, 25));
    EXPECT_EQ(UntisSyncPolicy::archiveFloor(y2526), day(2025, 9, 1));
}

TEST(UntisSyncPolicyTest, DueWeeksInARowBecomeOneWindow)
{
    const Instant now = local(2026, 6, 10, 12, 0);
    // Keyed by the week's Monday; its value is from the same day as now, so an unforced plan skips
    // that week.
    const QMap<CalendarDay, Instant> markers{{day(2026, 6, 15), local(2026, 6, 10, 8, 0)}};
    // Days inside the weeks and a repeated week count as their Mondays; the marked week 15 June is fresh.
    const QList<UntisFetchWindow> windows = UntisSyncPolicy::planFetchWindows(
        {day(2026, 6, 22), day(2026, 6, 3), day(2026, 6, 1), day(2026, 6, 8), day(2026, 6, 15)}, false, markers, now,
        y2526);
    // 1 and 8 June touch and merge into one span of 14 days. The skipped week of 15 June breaks
    // the row, so 22 June gets its own window.
    EXPECT_EQ(windows, (QList<UntisFetchWindow>{
                           {DaySpan(day(2026, 6, 1), day(2026, 6, 14)), {day(2026, 6, 1), day(2026, 6, 8)}},
                           {DaySpan(day(2026, 6, 22), day(2026, 6, 28)), {day(2026, 6, 22)}},
                       }));
    // Force does not add weeks: an empty request stays empty.
    EXPECT_TRUE(UntisSyncPolicy::planFetchWindows({}, true, {}, now, y2526).isEmpty());
    EXPECT_TRUE(UntisSyncPolicy::planFetchWindows({day(2026, 6, 15)}, false, markers, now, y2526).isEmpty());
}

TEST(UntisSyncPolicyTest, OnlyWeeksWhollyInsideASpanAreCovered)
{
    // 3 September is a Wednesday, so its week is left out; the span's last day is a Sunday and
    // counts, which keeps the week of 22 September.
    EXPECT_EQ(UntisSyncPolicy::weeksFullyCovered(DaySpan(day(2025, 9, 3), day(2025, 9, 28))),
              (QList<CalendarDay>{day(2025, 9, 8), day(2025, 9, 15), day(2025, 9, 22)}));
    EXPECT_EQ(UntisSyncPolicy::weeksFullyCovered(DaySpan(day(2025, 9, 1), day(2025, 9, 7))),
              (QList<CalendarDay>{day(2025, 9, 1)}));
    // Seven days are not enough when they run from Tuesday to Monday.
    EXPECT_TRUE(UntisSyncPolicy::weeksFullyCovered(DaySpan(day(2025, 9, 2), day(2025, 9, 8))).isEmpty());
    EXPECT_TRUE(UntisSyncPolicy::weeksFullyCovered(DaySpan(day(2025, 9, 1), day(2025, 9, 6))).isEmpty());
}
