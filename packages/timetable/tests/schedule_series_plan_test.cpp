/*
 * Checks the row changes that ScheduleSeriesPlan works out when lessons are added, moved, split,
 * merged or deleted. A plan takes the stored lessons and either returns a ScheduleChanges or
 * throws. Changes are compared as rows to insert, rows to update and ids to delete, while messages
 * of thrown errors are read through refusal. Expected rows are derived from the stored ones, so a
 * field changed by accident shows up as a difference.
 */
#include "packages/timetable/schedule_overlap_exception.h"
#include "packages/timetable/schedule_series_plan.h"
#include "packages/timetable/schedule_unit_exception.h"
#include "packages/timetable/tests/timetable_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using test::d;
using test::lesson;

// Both ends are Mondays, so a weekly Monday lesson falls on the last day too.
const DaySpan kSeptember(d("2025-09-01"), d("2025-09-29"));

ScheduleEntity with(ScheduleEntity schedule, std::function<void(ScheduleEntity&)> change)
{
    // The parameter is a copy, so the lesson an expectation starts from stays unchanged.
    change(schedule);
    return schedule;
}

ScheduleEntity newRow(ScheduleEntity schedule)
{
    // Rows to insert are expected without an id; rows to update keep theirs.
    schedule.id.clear();
    return schedule;
}

// The message a refused plan threw, or "" when it planned something.
template<typename F>
QString refusal(F plan)
{
    // Other exception types pass through and fail the test instead of being taken for a refusal.
    try {
        plan();
    } catch (const ScheduleUnitException& error) {
        return error.message();
    } catch (const ScheduleOverlapException& error) {
        return error.message();
    }
    return {};
}

const QString kGone = QStringLiteral("Die Stunde gibt es nicht mehr.");

TEST(ScheduleSeriesPlanTest, DeletesOfOccurrences)
{
    // Weekly on Mondays 1, 8, 15, 22 and 29 September.
    const ScheduleEntity weekly = lesson("w", 1, 2, 1, 1, kSeptember);
    // Shares 8 September, period 2, with the weekly lesson. The deletes below must be planned all
    // the same, not refused because stored rows overlap.
    const ScheduleEntity single = lesson("s", 1, 2, 1, 1, DaySpan(d("2025-09-08"), d("2025-09-08")));
    const QList<ScheduleEntity> stored{weekly, single};
    struct Case
    {
        const char* name;
        ScheduleChanges changes;
        ScheduleChanges expected;
    };
    // The plans run while this table is being built, so a throwing plan ends the test before the
    // first comparison. Deleting 15 September ends the old row on the 14th and starts a new one on
    // the 22nd. After the 29th the next date would be 6 October, past the end, so nothing is
    // inserted.
    const QList<Case> cases{
        {"middle occurrence: two rows, the rhythm kept",
         ScheduleSeriesPlan::deleteSingleOccurrence(stored, "w", d("2025-09-15")),
         {{newRow(with(weekly, [](auto& s) { s.validity = DaySpan(d("2025-09-22"), d("2025-09-29")); }))},
          {with(weekly, [](auto& s) { s.validity = DaySpan(d("2025-09-01"), d("2025-09-14")); })},
          {}}},
        {"last occurrence: only the shortened row",
         ScheduleSeriesPlan::deleteSingleOccurrence(stored, "w", d("2025-09-29")),
         {{}, {with(weekly, [](auto& s) { s.validity = DaySpan(d("2025-09-01"), d("2025-09-28")); })}, {}}},
        {"first occurrence: the first day moves by one interval",
         ScheduleSeriesPlan::deleteSingleOccurrence(stored, "w", d("2025-09-01")),
         {{}, {with(weekly, [](auto& s) { s.validity = DaySpan(d("2025-09-08"), d("2025-09-29")); })}, {}}},
        {"only occurrence of a single lesson: the row goes",
         ScheduleSeriesPlan::deleteSingleOccurrence(stored, "s", d("2025-09-08")),
         {{}, {}, {QStringLiteral("s")}}},
        {"this and future from the first day: the row goes",
         ScheduleSeriesPlan::deleteThisAndFuture(stored, "w", d("2025-09-01")),
         {{}, {}, {QStringLiteral("w")}}},
        {"this and future from a later day: the last day before it",
         ScheduleSeriesPlan::deleteThisAndFuture(stored, "w", d("2025-09-22")),
         {{}, {with(weekly, [](auto& s) { s.validity = DaySpan(d("2025-09-01"), d("2025-09-21")); })}, {}}},
        {"whole series", ScheduleSeriesPlan::deleteWholeSeries(stored, "w"), {{}, {}, {QStringLiteral("w")}}},
        {"whole series already gone", ScheduleSeriesPlan::deleteWholeSeries(stored, "gone"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.changes, c.expected) << c.name;
    }

    // A two-weekly series continues two weeks later.
    const ScheduleEntity everyOther = lesson("e", 1, 2, 1, 2, kSeptember);
    // The dates are 1, 15 and 29 September. Weeks count from a row's first day, so a remainder
    // starting on the 22nd would shift the rhythm; it has to start on the 29th, which is also its
    // end.
    EXPECT_EQ(ScheduleSeriesPlan::deleteSingleOccurrence({everyOther}, "e", d("2025-09-15")).inserts.first().validity,
              DaySpan(d("2025-09-29"), d("2025-09-29")));
}

TEST(ScheduleSeriesPlanTest, LessonsThatAreGoneOrChangedAreRefused)
{
    const ScheduleEntity weekly = lesson("w", 1, 2, 1, 1, kSeptember);
    const QList<ScheduleEntity> stored{weekly};
    // Gone, or no longer occurring on the day (another device shortened it, or it is not its weekday).
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::deleteSingleOccurrence(stored, "gone", d("2025-09-15")); }), kGone);
    // 6 October is a Monday after the end; 16 September below lies within the validity but is a
    // Tuesday.
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::deleteSingleOccurrence(stored, "w", d("2025-10-06")); }), kGone);
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::deleteThisAndFuture(stored, "w", d("2025-09-16")); }), kGone);
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::move(stored, "gone", 2, 1, 1); }), kGone);
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::splitIntoSingles(stored, "gone"); }), kGone);
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::mergeWithNext(stored, "gone"); }), kGone);
}

TEST(ScheduleSeriesPlanTest, AddMoveSplitAndMerge)
{
    const ScheduleEntity fourth = lesson("4", 1, 4, 1, 1, kSeptember);
    const QString overlap = ScheduleOverlapException().message();
    // Periods 3 and 4 share period 4 with the stored lesson; periods 2 and 3 only touch it.
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::add({fourth}, lesson("", 1, 3, 2, 1, kSeptember)); }), overlap);
    EXPECT_EQ(ScheduleSeriesPlan::add({fourth}, lesson("", 1, 2, 2, 1, kSeptember)).inserts.size(), 1);

    // Onto its own place: nothing; a collision with another lesson, but never with itself.
    EXPECT_TRUE(ScheduleSeriesPlan::move({fourth}, "4", 1, 4, 1).isEmpty());
    // The new place, periods 3 and 4, includes the period 4 that the lesson already holds.
    EXPECT_EQ(ScheduleSeriesPlan::move({fourth}, "4", 1, 3, 2).updates, QList<ScheduleEntity>{with(fourth, [](auto& s) {
                  s.period = 3;
                  s.duration = 2;
              })});
    const ScheduleEntity second = lesson("2", 1, 2, 1, 1, kSeptember);
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::move({fourth, second}, "4", 1, 2, 1); }), overlap);

    const ScheduleEntity twoToFour = lesson("2-4", 1, 2, 3, 2, kSeptember);
    // The first part keeps the id and shrinks to one period, while periods 3 and 4 become new
    // rows. Weekday, interval and validity carry over to them.
    const ScheduleEntity first = with(twoToFour, [](auto& s) { s.duration = 1; });
    EXPECT_EQ(ScheduleSeriesPlan::splitIntoSingles({twoToFour}, "2-4"),
              (ScheduleChanges{{newRow(with(first, [](auto& s) { s.period = 3; })),
                                newRow(with(first, [](auto& s) { s.period = 4; }))},
                               {first},
                               {}}));
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::splitIntoSingles({fourth}, "4"); }),
              QStringLiteral("Teilen nicht möglich: Die Stunde ist schon eine Einzelstunde."));

    const ScheduleEntity threeToFour = lesson("3-4", 1, 3, 2, 1, kSeptember);
    // The earlier row survives and grows to 1 + 2 = 3 periods; the following row is deleted by id.
    // The follower stands first in the list, so list order must not matter.
    EXPECT_EQ(ScheduleSeriesPlan::mergeWithNext({threeToFour, second}, "2"),
              (ScheduleChanges{{}, {with(second, [](auto& s) { s.duration = 3; })}, {QStringLiteral("3-4")}}));
    EXPECT_EQ(refusal([&] { ScheduleSeriesPlan::mergeWithNext({second}, "2"); }),
              QStringLiteral("Zusammenfassen nicht möglich: Es gibt keine passende Folgestunde mehr."));
}

TEST(ScheduleSeriesPlanTest, ASingleLessonMovesToTheWeekdayOfItsOwnWeek)
{
    // Monday 8 September 2025, moved to Wednesday: it occurs on the 10th.
    const ScheduleEntity single = lesson("s", 1, 2, 1, 1, DaySpan(d("2025-09-08"), d("2025-09-08")));
    // The validity has to move along: a span holding only Monday the 8th contains no Wednesday, so
    // the lesson would never occur.
    const ScheduleChanges moved = ScheduleSeriesPlan::move({single}, "s", 3, 2, 1);
    ASSERT_EQ(moved.updates.size(), 1);
    EXPECT_EQ(moved.updates.first().validity, DaySpan(d("2025-09-10"), d("2025-09-10")));
    EXPECT_TRUE(moved.updates.first().occursOn(d("2025-09-10")));
    // Back from Sunday to Monday of the same week.
    const ScheduleEntity sunday = lesson("su", 7, 2, 1, 1, DaySpan(d("2025-09-14"), d("2025-09-14")));
    // The 14th closes the week that began on the 8th, so the move goes back 6 days rather than on
    // to the 15th.
    EXPECT_EQ(sunday.validityMovedTo(1), DaySpan(d("2025-09-08"), d("2025-09-08")));

    // The collision check looks at the new day: a lesson on Wednesday the 10th collides, a
    // Wednesday series from the 17th does not.
    const ScheduleEntity wednesdayOnce = lesson("w1", 3, 2, 1, 1, DaySpan(d("2025-09-10"), d("2025-09-10")));
    const ScheduleEntity wednesdaysLater = lesson("w2", 3, 2, 1, 1, DaySpan(d("2025-09-17"), d("2025-12-17")));
    // Checked against the old span, the 8th alone, the two lessons would have no day in common and
    // the collision would be missed.
    EXPECT_EQ(refusal([&] {
                  ScheduleSeriesPlan::move({single, wednesdayOnce}, "s", 3, 2, 1);
              }),
              ScheduleOverlapException().message());
    EXPECT_EQ(ScheduleSeriesPlan::move({single, wednesdaysLater}, "s", 3, 2, 1).updates.size(), 1);

    // A series keeps its validity.
    const ScheduleEntity weekly = lesson("w", 1, 2, 1, 1, kSeptember);
    // The span already contains Wednesdays, the 3rd, 10th, 17th and 24th, so changing the weekday
    // is enough.
    EXPECT_EQ(ScheduleSeriesPlan::move({weekly}, "w", 3, 2, 1).updates.first().validity, kSeptember);
}

}  // namespace
}  // namespace sorvantik
