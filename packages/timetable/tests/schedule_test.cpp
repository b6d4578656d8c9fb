/*
 * Checks the small value types around a stored lesson: on which days it occurs, which lessons
 * share a series shape, how a recurrence choice becomes a validity, and how lessons are labelled,
 * merged and split. The first day of a validity matters throughout, because occursOn counts its
 * weeks from there. Spans, merge pairs and split plans come back empty when the input allows none.
 */
#include "packages/core/app_error.h"
#include "packages/timetable/lesson_recurrence.h"
#include "packages/timetable/lesson_span.h"
#include "packages/timetable/merge_pair.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/split_plan.h"
#include "packages/timetable/tests/timetable_test_support.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::d;
using test::lesson;

TEST(ScheduleEntityTest, OccursOn)
{
    struct Case
    {
        int dayOfWeek;
        int interval;
        const char* from;
        const char* to;
        std::vector<const char*> occurs;
        // The underscore is needed because not is a reserved word in C++.
        std::vector<const char*> not_;
    };
    // The days that must not match include Mondays before and after the span, a wrong weekday and
    // weeks skipped by the interval. An interval of 0 is expected to act as weekly. With interval
    // 3 from 1 September, the next date is 21 days later, the 22nd.
    const std::vector<Case> cases = {
        {1,
         1,
         "2025-09-01",
         "2026-01-31",
         {"2025-09-01", "2025-09-08", "2026-01-26"},
         {"2026-02-02", "2025-09-02", "2025-08-25"}},
        {1, 0, "2025-09-01", "2026-01-31", {"2025-09-01", "2025-09-08"}, {"2025-09-02"}},
        {1, 2, "2025-09-01", "2026-01-31", {"2025-09-01", "2025-09-15", "2025-09-29"}, {"2025-09-08", "2025-09-22"}},
        {1, 3, "2025-09-01", "2026-01-31", {"2025-09-01", "2025-09-22"}, {"2025-09-08", "2025-09-15"}},
        // Weeks count from a Wednesday: Mondays 5, 19, 33 … days later, not 12, 26 ….
        {1, 2, "2025-09-03", "2026-01-31", {"2025-09-08", "2025-09-22", "2025-10-06"}, {"2025-09-15", "2025-09-29"}},
        // A single lesson.
        {3, 1, "2025-09-03", "2025-09-03", {"2025-09-03"}, {"2025-09-10"}},
    };
    for (const Case& c : cases) {
        const ScheduleEntity schedule = lesson("s", c.dayOfWeek, 1, 1, c.interval, DaySpan(d(c.from), d(c.to)));
        for (const char* day : c.occurs) {
            EXPECT_TRUE(schedule.occursOn(d(day))) << c.from << " every " << c.interval << ": " << day;
        }
        for (const char* day : c.not_) {
            EXPECT_FALSE(schedule.occursOn(d(day))) << c.from << " every " << c.interval << ": " << day;
        }
    }
}

TEST(ScheduleEntityTest, SeriesShapeIgnoresIdPeriodsAndStamp)
{
    const ScheduleEntity a = lesson("a", 2, 3, 2, 2);
    ScheduleEntity b = lesson("b", 2, 5, 1, 2);
    b.updatedAt = Instant::utc(2025, 1, 1);
    // Id, period, duration and stamp all differ by now, and the shape must still match.
    EXPECT_TRUE(a.hasSameSeriesShapeAs(b));
    EXPECT_NE(a, b);
    // The manual flag does belong to the shape, so this one change separates the two.
    b.isManualOverride = true;
    EXPECT_FALSE(a.hasSameSeriesShapeAs(b));
    // Compared with a, these two lessons each change one shape field: the interval, then the
    // weekday.
    EXPECT_FALSE(a.hasSameSeriesShapeAs(lesson("c", 2, 5, 1, 1)));
    EXPECT_FALSE(a.hasSameSeriesShapeAs(lesson("c", 3, 5, 1, 2)));
    EXPECT_EQ(qHash(a), qHash(lesson("a", 2, 3, 2, 2)));
}

TEST(ScheduleRecurrenceTest, Resolve)
{
    // Window 2025-08-01 … 2026-07-31, first half-year to 2026-01-31.
    const SchoolYear year{QStringLiteral("25/26"),
                          SchoolYearConfig{DaySpan(d("2025-08-01"), d("2026-07-31")), d("2026-01-31")},
                          SchoolYearScope{QStringLiteral("25/26"), d("2025-08-01"), d("2026-08-01")}};
    struct Case
    {
        const char* name;
        ScheduleRecurrence recurrence;
        const char* start;
        ResolvedRecurrence expected;
    };
    // The last value is true only for the default choice: a semester end picked on 31 January and
    // a custom end before the start also give a single day, yet stay false. 31 January still
    // counts as the first half, while a start on 2 February runs to 31 July.
    const std::vector<Case> cases = {
        {"single", ScheduleRecurrence::defaults(), "2025-09-10", {DaySpan(d("2025-09-10"), d("2025-09-10")), 1, true}},
        {"semester end, first half",
         {2, RecurrenceEnd::semesterEnd, std::nullopt},
         "2025-09-10",
         {DaySpan(d("2025-09-10"), d("2026-01-31")), 2, false}},
        {"semester end, second half",
         {1, RecurrenceEnd::semesterEnd, std::nullopt},
         "2026-02-02",
         {DaySpan(d("2026-02-02"), d("2026-07-31")), 1, false}},
        {"semester end on its last day",
         {1, RecurrenceEnd::semesterEnd, std::nullopt},
         "2026-01-31",
         {DaySpan(d("2026-01-31"), d("2026-01-31")), 1, false}},
        {"school-year end",
         {3, RecurrenceEnd::schoolYearEnd, std::nullopt},
         "2025-09-10",
         {DaySpan(d("2025-09-10"), d("2026-07-31")), 3, false}},
        {"custom end",
         {1, RecurrenceEnd::customDate, d("2025-12-19")},
         "2025-09-10",
         {DaySpan(d("2025-09-10"), d("2025-12-19")), 1, false}},
        {"custom end before the start",
         {1, RecurrenceEnd::customDate, d("2025-09-01")},
         "2025-09-10",
         {DaySpan(d("2025-09-10"), d("2025-09-10")), 1, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.recurrence.resolve(d(c.start), year), c.expected) << c.name;
    }
    // A custom end without a date leaves no day to end on and must throw. The extra parentheses
    // keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_THROW((ScheduleRecurrence{1, RecurrenceEnd::customDate, std::nullopt}.resolve(d("2025-09-10"), year)),
                 ArgumentError);
    EXPECT_EQ(toString(RecurrenceEnd::schoolYearEnd), QStringLiteral("RecurrenceEnd.schoolYearEnd"));
}

TEST(LessonSpanTest, TryOfAndLabels)
{
    EXPECT_EQ(LessonSpan::tryOf(3, 2)->toString(), QStringLiteral("LessonSpan(3.+2)"));
    // 3 + 2 - 1 = 4. Periods and lengths both start at 1, so a 0 in either place gives no span.
    EXPECT_EQ(LessonSpan::tryOf(3, 2)->last(), 4);
    EXPECT_FALSE(LessonSpan::tryOf(0, 2));
    EXPECT_FALSE(LessonSpan::tryOf(1, 0));
    EXPECT_EQ(LessonSpan::labelFor(1), QStringLiteral("Einzelstunde"));
    EXPECT_EQ(LessonSpan::labelFor(2), QStringLiteral("Doppelstunde"));
    EXPECT_EQ(LessonSpan::labelFor(3), QStringLiteral("3 Stunden"));
}

TEST(MergePairTest, JoinsTheFollowingLessonOfTheSameShape)
{
    const ScheduleEntity double_ = lesson("a", 2, 2, 2);
    const ScheduleEntity next = lesson("b", 2, 4, 1);
    const ScheduleEntity otherInterval = lesson("c", 2, 4, 1, 2);
    ScheduleEntity otherValidity = lesson("d", 2, 4, 1);
    otherValidity.validity = DaySpan(d("2025-09-01"), d("2026-01-31"));

    // The lessons with another interval or validity also start at period 4 and come earlier in the
    // list, so matching the period alone would pick the wrong one.
    const auto pair = MergePair::withNext(double_, {otherInterval, double_, otherValidity, next});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->second, next);
    EXPECT_EQ(pair->lastPeriod(), 4);
    // Seen from the later lesson, the pair still comes out in period order.
    EXPECT_EQ(MergePair::withPrevious(next, {next, double_}), (MergePair{double_, next}));

    EXPECT_FALSE(MergePair::withNext(double_, {otherInterval, otherValidity}));
    EXPECT_FALSE(MergePair::withNext(double_, {lesson("e", 2, 5, 1)}));  // not right after
    EXPECT_FALSE(MergePair::withNext(double_, {lesson("a", 2, 4, 1)}));  // the same id
    EXPECT_FALSE(MergePair::withPrevious(double_, {next}));
}

TEST(SplitPlanTest, NewPeriods)
{
    // The original lesson keeps period 3, so only 4 and 5 are new. A lesson of one period has
    // nothing to split off.
    EXPECT_EQ(SplitPlan::of(lesson("a", 1, 3, 3))->newPeriods(), (QList<int>{4, 5}));
    EXPECT_EQ(SplitPlan::of(lesson("a", 1, 3, 2))->newPeriods(), (QList<int>{4}));
    EXPECT_FALSE(SplitPlan::of(lesson("a", 1, 3, 1)));
}

}  // namespace
}  // namespace sorvantik
