/*
 * Checks how the service finds collisions between a candidate lesson and existing ones, and which
 * lesson lengths it offers from a start period. The fixture's two helpers fix weekday 1 and reduce
 * results to an id or a text, so the expectations stay short. Small tables hold answers worked out
 * by hand, while two larger sweeps compare the service with the slower day-by-day versions in the
 * test support. A change to a date rule has to satisfy both kinds of test.
 */
#include "packages/core/app_constants.h"
#include "packages/timetable/schedule_calculation_service.h"
#include "packages/timetable/tests/timetable_test_support.h"
#include "packages/timetable/timegrid/timegrid.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::d;
using test::lesson;
using test::unit;

const DaySpan kAutumn(d("2025-09-01"), d("2026-01-31"));

class ScheduleCalculationServiceTest : public ::testing::Test
{
protected:
    // Takes the period first, whereas the service expects weekday, duration, others, interval,
    // period and validity, so the numbers cannot be copied across in the same order. Only the id
    // of the hit is kept; nullopt means no overlap.
    std::optional<QString> collision(int period, int duration, const QList<ScheduleEntity>& others, int interval = 1,
                                     const DaySpan& validity = kAutumn) const
    {
        const auto found = m_service.firstOverlapping(1, duration, others, interval, period, validity);
        return found ? std::optional(found->id) : std::nullopt;
    }

    QString options(int start, const QList<ScheduleEntity>& others, const DaySlots& daySlots) const
    {
        return m_service.spanOptions(1, others, 1, start, daySlots, kAutumn).toString();
    }

    ScheduleCalculationService m_service;
    // An empty unit list gives the default day, which ends after period 8 in the expectations
    // below.
    DaySlots m_defaultDay = DaySlots::of({});
};

TEST_F(ScheduleCalculationServiceTest, Collisions)
{
    const ScheduleEntity fiveSix = lesson("5-6", 1, 5, 2, 1, kAutumn);
    const ScheduleEntity fourFive = lesson("4-5", 1, 4, 2, 1, kAutumn);
    EXPECT_EQ(collision(3, 2, {fiveSix}), std::nullopt);
    EXPECT_EQ(collision(3, 2, {fourFive}), QStringLiteral("4-5"));
    // Another weekday never collides.
    EXPECT_EQ(collision(3, 2, {lesson("tue", 2, 3, 2, 1, kAutumn)}), std::nullopt);
    // Validities without a common Monday.
    EXPECT_EQ(collision(3, 2, {lesson("later", 1, 4, 2, 1, DaySpan(d("2026-02-01"), d("2026-07-31")))}), std::nullopt);
    // 2 to 7 September runs from Tuesday to Sunday: it lies inside kAutumn, yet holds no Monday on
    // which both could take place.
    EXPECT_EQ(collision(3, 2, {lesson("tuesday only", 1, 4, 2, 1, DaySpan(d("2025-09-02"), d("2025-09-07")))}),
              std::nullopt);
    // The lowest period wins, then the first in list order.
    const ScheduleEntity three = lesson("3", 1, 3, 1, 1, kAutumn);
    const ScheduleEntity five = lesson("5", 1, 5, 1, 1, kAutumn);
    const ScheduleEntity threeAgain = lesson("3 again", 1, 3, 1, 1, kAutumn);
    // The candidate covers periods 1 to 8 and meets all three. Period 5 stands first in the list,
    // so simply returning the first list hit would give "5".
    EXPECT_EQ(collision(1, 8, {five, three, threeAgain}), QStringLiteral("3"));
    EXPECT_TRUE(m_service.overlapsExisting(1, 8, {five}, 1, 1, kAutumn));
    EXPECT_FALSE(m_service.overlapsExisting(1, 8, {}, 1, 1, kAutumn));
}

TEST_F(ScheduleCalculationServiceTest, AlternatingSeriesNeverCollide)
{
    // Two-weekly from Monday 2025-09-01 and from Monday 2025-09-08.
    const ScheduleEntity odd = lesson("odd", 1, 3, 1, 2, kAutumn);
    const DaySpan fromSecondWeek(d("2025-09-08"), d("2026-01-31"));
    // The candidate falls on 8 and 22 September, the stored series on 1, 15 and 29 September.
    // Starting on the 1st as well, they share their dates, and a weekly candidate from the 8th
    // meets the series on the 15th.
    EXPECT_EQ(collision(3, 1, {odd}, 2, fromSecondWeek), std::nullopt);
    EXPECT_EQ(collision(3, 1, {odd}, 2, kAutumn), QStringLiteral("odd"));
    EXPECT_EQ(collision(3, 1, {odd}, 1, fromSecondWeek), QStringLiteral("odd"));
    EXPECT_EQ(collision(3, 1, {lesson("even", 1, 3, 1, 2, fromSecondWeek)}, 1, kAutumn), QStringLiteral("even"));
    // Over the table defaults too.
    const DaySpan always(AppConstants::minDbDate(), AppConstants::maxDbDate());
    const DaySpan weekLater(AppConstants::minDbDate().addDays(7), AppConstants::maxDbDate());
    EXPECT_EQ(collision(3, 1, {lesson("x", 1, 3, 1, 2, always)}, 2, weekLater), std::nullopt);
    // Counted in weeks from the earlier start, the stored series falls on 0, 4, 8 and the
    // candidate on 1, 4, 7, so they meet in week 4. With interval 6 the candidate falls on 1, 7,
    // 13: odd numbers never equal multiples of 4.
    EXPECT_EQ(collision(3, 1, {lesson("x", 1, 3, 1, 4, always)}, 3, weekLater), QStringLiteral("x"));
    EXPECT_EQ(collision(3, 1, {lesson("x", 1, 3, 1, 4, always)}, 6, weekLater), std::nullopt);
}

// The span from weeks later; a one-day span moves as a whole.
DaySpan shifted(const DaySpan& span, int weeks)
{
    const CalendarDay start = span.start().addWeeks(weeks);
    // The end stays put unless the start passes it, in which case it follows, so the span cannot
    // run backwards. A one-day span on 3 September shifted by 2 weeks becomes 17 to 17 September.
    return DaySpan(start, std::max(start, span.end()));
}

// The service's bounded walk must answer exactly as the plain one (shareOccurrenceDayByDay), which
// goes week by week from the start of the common validity to its end.
TEST_F(ScheduleCalculationServiceTest, BoundedWalkEqualsTheFullWalk)
{
    const CalendarDay base = d("2025-09-03");  // a Wednesday
    // A lone Wednesday, a lone Monday, 365 days and the whole database range. The Wednesday holds
    // neither weekday tried below, which covers validities without an occurrence.
    const std::vector<DaySpan> validities = {
        DaySpan(base, base),
        DaySpan(base.addDays(5), base.addDays(5)),
        DaySpan(base, base.addDays(364)),
        DaySpan(AppConstants::minDbDate(), AppConstants::maxDbDate()),
    };
    int compared = 0;
    int collisions = 0;
    for (int intervalA = 1; intervalA <= 4; ++intervalA) {
        for (int intervalB = 1; intervalB <= 4; ++intervalB) {
            for (int offsetA = 0; offsetA <= 3; ++offsetA) {
                for (int offsetB = 0; offsetB <= 3; ++offsetB) {
                    for (const DaySpan& validityA : validities) {
                        for (const DaySpan& validityB : validities) {
                            const DaySpan shiftedA = shifted(validityA, offsetA);
                            const DaySpan shiftedB = shifted(validityB, offsetB);
                            for (int day : {1, 5}) {
                                // Both lessons take just period 2, so the answer depends on the
                                // dates alone.
                                const ScheduleEntity other = lesson("b", day, 2, 1, intervalB, shiftedB);
                                ScheduleEntity probe = lesson("", day, 2, 1, intervalA, shiftedA);
                                // The service call below passes no class, so the probe carries
                                // none either.
                                probe.classId.clear();
                                const bool expected = test::shareOccurrenceDayByDay(probe, other);
                                const bool actual = m_service.overlapsExisting(day, 1, {other}, intervalA, 2, shiftedA);
                                ASSERT_EQ(actual, expected)
                                    << intervalA << "/" << intervalB << " " << shiftedA.toString().toStdString() << " "
                                    << shiftedB.toString().toStdString() << " day " << day;
                                ++compared;
                                collisions += actual ? 1 : 0;
                            }
                        }
                    }
                }
            }
        }
    }
    // Both answers occur in the table.
    EXPECT_GT(collisions, 0);
    EXPECT_LT(collisions, compared);
}

// A class of weekly, two- and three-weekly series; every start period's options equal the oracle's.
TEST_F(ScheduleCalculationServiceTest, SpanOptionsEqualTheFullWalk)
{
    const DaySpan always(AppConstants::minDbDate(), AppConstants::maxDbDate());
    QList<ScheduleEntity> others;
    for (int i = 0; i < 12; ++i) {
        const CalendarDay from = AppConstants::minDbDate().addWeeks(i % 3);
        // Even i give Monday lessons of length 1 in periods 1, 4 and 7; odd i go to Tuesday and
        // must not affect Monday's options. For i = 4 and i = 10 the result is period 4 every two
        // weeks, one week apart, so together they fill it weekly.
        others.append(lesson(QByteArray::number(i).constData(), 1 + i % 2, 1 + (i * 3) % 9, 1 + i % 2, 1 + i % 3,
                             i % 4 == 0 ? always : DaySpan(from, always.end())));
    }
    for (int interval = 1; interval <= 3; ++interval) {
        for (int start = 1; start <= 10; ++start) {
            for (const DaySpan& validity : {always, DaySpan(always.start().addWeeks(1), always.end())}) {
                EXPECT_EQ(m_service.spanOptions(1, others, interval, start, m_defaultDay, validity),
                          test::spanOptionsDayByDay(1, others, interval, start, m_defaultDay, validity))
                    << interval << " " << start << " " << validity.toString().toStdString();
            }
        }
    }
}

TEST_F(ScheduleCalculationServiceTest, SpanOptionsOnTheDefaultGrid)
{
    struct Case
    {
        int start;
        QList<ScheduleEntity> others;
        QString expected;
    };
    // The list stops at the first blocked length: from 7, length 3 would need period 9. A start at
    // 9 still yields one blocked option, a start at 10 none. A collision names the period that is
    // taken, not the other lesson's start: a lesson on 1 and 2 blocks a start at 2 with 2.
    const std::vector<Case> cases = {
        {7,
         {},
         "LessonSpanOptions(7.: [LessonSpanOption(1), LessonSpanOption(2), LessonSpanOption(3, DayEnds(nach 8.))])"},
        {9, {}, "LessonSpanOptions(9.: [LessonSpanOption(1, DayEnds(nach 8.))])"},
        {10, {}, "LessonSpanOptions(10.: [])"},
        {2,
         {lesson("x", 1, 4, 1, 1, kAutumn)},
         "LessonSpanOptions(2.: [LessonSpanOption(1), LessonSpanOption(2), LessonSpanOption(3, CollidesWith(4.))])"},
        {2, {lesson("x", 1, 1, 2, 1, kAutumn)}, "LessonSpanOptions(2.: [LessonSpanOption(1, CollidesWith(2.))])"},
        // Lessons of other weekdays take nothing away.
        {2,
         {lesson("x", 2, 1, 8, 1, kAutumn)},
         "LessonSpanOptions(2.: [LessonSpanOption(1), LessonSpanOption(2), LessonSpanOption(3), LessonSpanOption(4), "
         "LessonSpanOption(5), LessonSpanOption(6), LessonSpanOption(7), LessonSpanOption(8, DayEnds(nach 8.))])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(options(c.start, c.others, m_defaultDay), c.expected);
    }
}

TEST_F(ScheduleCalculationServiceTest, SpanOptionsOnAGridWithAGap)
{
    const DaySlots gappy =
        DaySlots::of({unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10"), unit(4, "10:15", "11:00")});
    const LessonSpanOptions fromFirst = m_service.spanOptions(1, {}, 1, 1, gappy, kAutumn);
    EXPECT_EQ(fromFirst.toString(), QStringLiteral("LessonSpanOptions(1.: [LessonSpanOption(1), LessonSpanOption(2), "
                                                   "LessonSpanOption(3, DayEnds(nach 2.))])"));
    EXPECT_EQ(fromFirst.maxAllowed(), 2);
    EXPECT_EQ(fromFirst.allowed().size(), 2);
    EXPECT_TRUE(fromFirst.isAllowed(2));
    // Length 3 exists as a blocked option, while length 4 has no option, since the list ended
    // before it; isAllowed answers false for both.
    EXPECT_FALSE(fromFirst.isAllowed(3));
    EXPECT_FALSE(fromFirst.isAllowed(4));
    EXPECT_EQ(fromFirst.firstBlock(), SpanBlock(DayEnds{2}));
    EXPECT_EQ(fromFirst.option(2)->timeLabel(), QStringLiteral("07:30–09:10"));
    EXPECT_EQ(fromFirst.option(3)->timeLabel(), QString());
    EXPECT_FALSE(fromFirst.option(4));

    // Period 3 has no slot but follows period 2 directly, so it gets one blocked option, as period
    // 9 does on the default day.
    EXPECT_EQ(options(3, {}, gappy), QStringLiteral("LessonSpanOptions(3.: [LessonSpanOption(1, DayEnds(nach 2.))])"));
    const LessonSpanOptions fromFour = m_service.spanOptions(1, {}, 1, 4, gappy, kAutumn);
    EXPECT_EQ(fromFour.toString(),
              QStringLiteral("LessonSpanOptions(4.: [LessonSpanOption(1), LessonSpanOption(2, DayEnds(nach 4.))])"));
    // A blocked length still knows when it would start, but there is no period 5 to supply an end
    // time.
    EXPECT_EQ(fromFour.option(2)->startTime, test::t("10:15"));
    EXPECT_EQ(fromFour.option(2)->endTime, std::nullopt);
    EXPECT_EQ(m_service.spanOptions(1, {}, 1, 9, gappy, kAutumn).maxAllowed(), 0);
}

TEST(SpanBlockTest, TextsAndEquality)
{
    EXPECT_EQ(toString(SpanBlock(DayEnds{8})), QStringLiteral("DayEnds(nach 8.)"));
    EXPECT_EQ(toString(SpanBlock(CollidesWith{4})), QStringLiteral("CollidesWith(4.)"));
    EXPECT_NE(SpanBlock(DayEnds{4}), SpanBlock(CollidesWith{4}));
    // The number is the same, so the kind has to enter the hash as well as the comparison.
    EXPECT_NE(qHash(SpanBlock(DayEnds{4})), qHash(SpanBlock(CollidesWith{4})));
    EXPECT_EQ(qHash(SpanBlock(DayEnds{4})), qHash(SpanBlock(DayEnds{4})));
}

}  // namespace
}  // namespace sorvantik
