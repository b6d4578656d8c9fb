/*
 * Checks the layout arithmetic of the week grid without any window: lessons to lanes, taps to
 * periods, minutes to pixels, and a week of days to focusable cells. One fixed five-period grid
 * feeds nearly every expectation, so changing a time in it moves expected values in several tests
 * at once. Small builders make the lessons and days, and two formatters turn results into strings
 * so that a failed comparison prints something readable. Where a test walks a table of cases, a
 * failure also prints which case it was.
 */
#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_geometry.h"
#include "app/features/timetable/presentation/week_grid/timetable_layout_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvantik {
namespace {

TimegridUnitEntity unit(int period, int startHour, int startMinute, int endHour, int endMinute)
{
    return TimegridUnitEntity{period, ClockTime::of(startHour, startMinute), ClockTime::of(endHour, endMinute), {}};
}

// 1 08:00–08:45 · break · 2 08:50–09:35 · break · 3 09:45–10:30, 4 10:30–11:15 (no break between)
// · break · 5 11:30–12:15
const TimegridUnitList grid = makeTimegridUnitList({unit(1, 8, 0, 8, 45), unit(2, 8, 50, 9, 35), unit(3, 9, 45, 10, 30),
                                                    unit(4, 10, 30, 11, 15), unit(5, 11, 30, 12, 15)});

// Without `lsType` this is an ordinary lesson; the tests pass "bs" for a supervision, which is
// laid out in the break after its period instead of in the period itself.
TimetableLesson lesson(const char* name, int period, int count = 1, std::optional<QString> lsType = std::nullopt)
{
    TimetableLesson lesson;
    lesson.className = QString::fromLatin1(name);
    lesson.subject = QStringLiteral("Mathe");
    lesson.period = period;
    lesson.periodCount = count;
    lesson.lsType = std::move(lsType);
    return lesson;
}

TimetableDayData day(int weekday, QList<TimetableLesson> lessons, DayBlock block = DayBlock::none)
{
    return TimetableDayData{weekday, std::move(lessons), {}, block, std::nullopt};
}

// "name start–end lane/count" per node, minutes as HH:MM.
QStringList described(const QList<LessonLayoutNode>& nodes)
{
    QStringList lines;
    for (const LessonLayoutNode& node : nodes) {
        // Lanes count from 0, so "1/2" is the second of two lanes. The dash between the times has
        // to be the same character as in the expected strings.
        lines.append(node.lesson.className + QLatin1Char(' ') + ClockTime::fromMinutes(node.start).toString()
                     + QStringLiteral("–") + ClockTime::fromMinutes(node.end).toString() + QLatin1Char(' ')
                     + QString::number(node.column) + QLatin1Char('/') + QString::number(node.columnCount));
    }
    return lines;
}

// The input is given out of order on purpose: nodes are expected by start time, the longer one
// first when two start together. A group shares one lane count, so C shows 1/2 although B has
// already ended when it begins.
TEST(TimetableLayoutTest, OverlappingLessonsShareLanesAndTouchingOnesDoNot)
{
    struct Case
    {
        const char* name;
        QList<TimetableLesson> lessons;
        QStringList expected;
    };
    // A ends and B begins at 10:30, and equal times do not count as overlapping. Lesson B in
    // period 5 with a count of 2 would need a period 6, so the whole lesson is dropped rather than
    // shortened. Supervisions after periods 3 and 5 drop out because 4 follows at once and nothing
    // follows 5.
    const Case cases[] = {
        {"touching lessons fall into two groups",
         {lesson("B", 4), lesson("A", 3)},
         {"A 09:45–10:30 0/1", "B 10:30–11:15 0/1"}},
        {"A over B and C: B and C share the second lane",
         {lesson("C", 2), lesson("B", 1), lesson("A", 1, 2)},
         {"A 08:00–09:35 0/2", "B 08:00–08:45 1/2", "C 08:50–09:35 1/2"}},
        {"three at once get a lane each, equal ones in their given order",
         {lesson("X", 1), lesson("Y", 1), lesson("Z", 1)},
         {"X 08:00–08:45 0/3", "Y 08:00–08:45 1/3", "Z 08:00–08:45 2/3"}},
        {"a supervision sits in the break after its period",
         {lesson("Aufsicht", 1, 1, QStringLiteral("bs"))},
         {"Aufsicht 08:45–08:50 0/1"}},
        {"a supervision without a break after its period is not laid out",
         {lesson("Aufsicht", 3, 1, QStringLiteral("bs")), lesson("Aufsicht", 5, 1, QStringLiteral("bs"))},
         {}},
        {"a lesson whose period has no slot is not laid out", {lesson("A", 0), lesson("B", 5, 2), lesson("C", 9)}, {}},
        {"no lessons", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(described(TimetableLayoutHelper::calculateLayout(c.lessons, grid)), c.expected) << c.name;
    }
}

// The offset counts as a share of the height and is mapped onto the time from the first period's
// start to the last one's end, breaks included. Where that cannot work, with no height or a
// missing slot, the lesson's first period is the answer.
TEST(TimetableLayoutTest, ATapInADoubleLessonMeansThePeriodUnderIt)
{
    struct Case
    {
        int periodCount;
        int period;
        double offset;
        double height;
        int expected;
    };
    // Periods 2 and 3: 08:50–09:35, break, 09:45–10:30; 100 minutes on 100 pixels.
    const Case cases[] = {
        {2, 2, 0, 100, 2},   {2, 2, 40, 100, 2},                       // 09:30 lies before 09:35
        {2, 2, 50, 100, 3},                                            // 09:40 lies in the break: the later period
        {2, 2, 100, 100, 3}, {2, 2, 250, 100, 3}, {2, 2, -5, 100, 2},  // clamped
        {1, 4, 90, 100, 4},                                            // one period: always its own
        {2, 2, 50, 0, 2},                                              // no height
        {2, 5, 50, 100, 5},                                            // period 6 has no slot
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimetableLayoutHelper::periodForTapOffset(c.periodCount, c.period, grid, c.offset, c.height),
                  c.expected)
            << "period " << c.period << " tap " << c.offset;
    }
}

TEST(TimetableGridScaleTest, SpanDensityScaleAndEntryRowFollowTheGrid)
{
    // The span runs from the first start, 08:00 or 480, to the end of the last period counted:
    // 12:15 or 735 for five, 09:35 or 575 for two. With no periods it is still an hour long
    // instead of empty.
    EXPECT_EQ(weekSpan(grid, 5), (MinuteSpan{480, 735}));
    EXPECT_EQ(weekSpan(grid, 2, 3), (MinuteSpan{480, 575}));
    EXPECT_EQ(weekSpan(grid, 0), (MinuteSpan{0, 60}));

    // One density step is worth 0.4 pixels a minute around 1.8. At -2 the result stays at 1.4
    // instead of falling to 1.0, and a value that is not a number counts as 0.
    EXPECT_DOUBLE_EQ(densityBasePpm(-2), 1.4);
    EXPECT_DOUBLE_EQ(densityBasePpm(0), 1.8);
    EXPECT_DOUBLE_EQ(densityBasePpm(1), 2.2);
    EXPECT_DOUBLE_EQ(densityBasePpm(std::numeric_limits<double>::quiet_NaN()), 1.8);

    // 420 minutes; the header (65) is deducted, and the entry row and the late-periods row when shown.
    const MinuteSpan span{480, 900};
    // (1065 - 65) / 420 is 2.381. The next call adds 52 and 36 to the height and has both deducted
    // again, so it gives the same scale.
    EXPECT_NEAR(desktopScale(1.8, 1065, 0, false, span), 2.38, 0.005);
    EXPECT_NEAR(desktopScale(1.8, 1065 + 52 + 36, 52, true, span), 2.38, 0.005);
    // 500 / 420 is below the base, so 1.8 holds and the grid has to scroll. 2000 / 420 would be
    // 4.76 and stops at 3.6, twice the base. An empty span also falls back to the base, as there
    // is nothing to divide by.
    EXPECT_DOUBLE_EQ(desktopScale(1.8, 565, 0, false, span), 1.8);
    EXPECT_DOUBLE_EQ(desktopScale(1.8, 2065, 0, false, span), 3.6);
    EXPECT_DOUBLE_EQ(desktopScale(1.8, 2065, 0, false, MinuteSpan{600, 600}), 1.8);

    QList<TimetableDayData> days{day(1, {}), day(2, {}), day(3, {})};
    // Without entries the row takes no height; a single day with three entries is enough to give
    // it 78.
    EXPECT_EQ(untisDayRowHeight(days), 0);
    UntisDayEntry entry;
    days[1].dayEntries = {entry, entry, entry};
    EXPECT_EQ(untisDayRowHeight(days), 78);
}

// Written as "weekday/lane period": "3/0 1" is Wednesday, lane 0, first period.
QString cellText(const std::optional<TimetableGridCell>& cell)
{
    if (!cell) {
        return QStringLiteral("none");
    }
    return QString::number(cell->col.day) + QLatin1Char('/') + QString::number(cell->col.lane) + QLatin1Char(' ')
           + QString::number(cell->row);
}

TEST(TimetableGridGeometryTest, ColumnsRowsAndFocusableCellsOfAWeek)
{
    // Monday: three at once in period 1; Tuesday: a double lesson 2–3; Wednesday: a holiday.
    const QList<TimetableDayData> week{day(1, {lesson("X", 1), lesson("Y", 1), lesson("Z", 1)}),
                                       day(2, {lesson("D", 2, 2)}), day(3, {}, DayBlock::holiday)};
    const TimetableGridGeometry geometry({1, 2, 3, 4, 5}, week, 5, grid);

    EXPECT_EQ(geometry.rows(), (QList<int>{1, 2, 3, 4, 5}));
    const QList<TimetableGridColumn> cols = geometry.cols();
    // Monday's three lanes and one column for each of the other four days. Thursday and Friday
    // have no data in `week` and still get theirs. This asserts because the indexes below would
    // otherwise run past the end.
    ASSERT_EQ(cols.size(), 7);
    EXPECT_EQ(cols[0], (TimetableGridColumn{1, 0}));
    EXPECT_EQ(cols[2], (TimetableGridColumn{1, 2}));
    EXPECT_EQ(cols[3], (TimetableGridColumn{2, 0}));
    EXPECT_EQ(cols[6], (TimetableGridColumn{5, 0}));

    struct Case
    {
        TimetableGridCell cell;
        bool free;
        bool activates;
        const char* name;
    };
    // A cell is written as {period, {weekday, lane}}. A free slot exists in lane 0 alone, and a
    // double lesson is reached through its first period, so its second is neither free nor
    // activates.
    const Case cases[] = {
        {{1, {1, 2}}, false, true, "the third lesson's lane"},
        {{2, {1, 1}}, false, false, "a free lane above 0 holds no free slot"},
        {{2, {1, 0}}, true, true, "Monday's second period is free"},
        {{2, {2, 0}}, false, true, "the double lesson's first period"},
        {{3, {2, 0}}, false, false, "the double lesson's second period is occupied"},
        {{1, {3, 0}}, false, false, "a holiday takes no focus"},
        {{5, {5, 0}}, true, true, "Friday's last period"},
        {{6, {5, 0}}, false, false, "a period beyond the rows"},
        {{1, {6, 0}}, false, false, "a day the view does not show"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry.slotFree(c.cell), c.free) << c.name;
        EXPECT_EQ(geometry.activates(c.cell), c.activates) << c.name;
    }
    EXPECT_TRUE(geometry.isBlocked(3));
    EXPECT_EQ(geometry.nodesFor(1).size(), 3);
    EXPECT_TRUE(geometry.nodesFor(6).isEmpty());
}

TEST(TimetableGridGeometryTest, EntryCellPrefersTodayAndIsNoneWithoutRows)
{
    const QList<TimetableDayData> week{day(1, {lesson("A", 1)}), day(2, {}, DayBlock::holiday),
                                       day(3, {lesson("C", 2)})};
    const TimetableGridGeometry geometry({1, 2, 3, 4, 5}, week, 5, grid);
    EXPECT_EQ(cellText(geometry.entryCell(std::nullopt)), QStringLiteral("1/0 1"));
    EXPECT_EQ(cellText(geometry.entryCell(3)), QStringLiteral("3/0 1"));  // the free first period
    EXPECT_EQ(cellText(geometry.entryCell(2)), QStringLiteral("1/0 1"));  // a holiday: Monday's
    EXPECT_EQ(cellText(geometry.entryCell(7)), QStringLiteral("1/0 1"));  // today not in the week

    // The one day shown is a holiday, so there is no other day to fall back on.
    const TimetableGridGeometry agenda({2}, week, 5, grid);
    EXPECT_EQ(cellText(agenda.entryCell(2)), QStringLiteral("none"));

    // With zero periods even Monday's lesson in period 1 has no cell to stand in.
    const TimetableGridGeometry nothing({1, 2, 3, 4, 5}, week, 0, grid);
    EXPECT_TRUE(nothing.rows().isEmpty());
    EXPECT_FALSE(nothing.activates(TimetableGridCell{1, {1, 0}}));
    EXPECT_EQ(cellText(nothing.entryCell(1)), QStringLiteral("none"));
}

// The two nodes touch at 08:45 without overlapping, so both get lane 0, and both belong to period
// 1: one cell for two nodes. The indexes given to `cellOf` and `keepsCell` follow the order of
// `nodesFor`, which is why that order is asserted first.
TEST(TimetableGridGeometryTest, ASupervisionAndTheLessonBeforeItShareOneCellKeptByTheLaterNode)
{
    const QList<TimetableDayData> week{
        day(4, {lesson("Aufsicht", 1, 1, QStringLiteral("bs")), lesson("8a", 1), lesson("9c", 4, 2)})};
    const TimetableGridGeometry geometry({4}, week, 5, grid);
    const QList<LessonLayoutNode> nodes = geometry.nodesFor(4);
    ASSERT_EQ(described(nodes), (QStringList{"8a 08:00–08:45 0/1", "Aufsicht 08:45–08:50 0/1", "9c 10:30–12:15 0/1"}));
    EXPECT_EQ(geometry.cellOf(4, 0), geometry.cellOf(4, 1));
    EXPECT_FALSE(geometry.keepsCell(4, 0));
    EXPECT_TRUE(geometry.keepsCell(4, 1));
    EXPECT_TRUE(geometry.keepsCell(4, 2));
    EXPECT_EQ(geometry.nodeAt(TimetableGridCell{1, {4, 0}})->lesson.className, QStringLiteral("Aufsicht"));
    EXPECT_EQ(geometry.nodeAt(TimetableGridCell{2, {4, 0}}), nullptr);
}

}  // namespace
}  // namespace sorvantik
