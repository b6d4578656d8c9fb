/*
 * Checks the path of a period grid from editable rows to stored units and back. Draft rows go
 * through validated, which yields either a grid or a list of faults; toUnits turns a grid into
 * units, and draftOf rebuilds rows from units even if those would not validate. A grid can also be
 * generated from a number of periods. The helpers let the tables write times as text and read
 * faults without unpacking the variant.
 */
#include "packages/core/app_error.h"
#include "packages/timetable/tests/timetable_test_support.h"
#include "packages/timetable/timegrid/timegrid.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::t;
using test::unit;

std::optional<ClockTime> maybe(const char* text)
{
    // A null pointer stands for an empty field, so t is not called for it.
    return text ? std::optional(t(text)) : std::nullopt;
}

TimegridDraftRow row(const char* start, const char* end)
{
    return TimegridDraftRow{maybe(start), maybe(end)};
}

QList<TimegridFault> faultsOf(const QList<TimegridDraftRow>& rows)
{
    const TimegridValidation validation = Timegrid::validated(rows);
    const auto* invalid = std::get_if<TimegridInvalid>(&validation);
    // A valid grid holds no faults, so an empty list here means that the rows were accepted.
    return invalid ? invalid->faults : QList<TimegridFault>();
}

TEST(TimegridTest, RowCheckReportsTheFirstFaultInOrder)
{
    struct Case
    {
        int period;
        const char* start;
        const char* end;
        const char* previousEnd;
        QString expected;  // empty: no fault
    };
    // Several rows break more than one rule, and only the earliest counts: positive period, upper
    // limit, both times present, start at midnight, end after start, overlap. Period 3 from 09:00
    // to 08:00 after 10:00 reports its end, not the overlap. An end of 00:00 counts as the start
    // of the day, so it is not after 23:00. Starting exactly at the previous end, 08:15, is
    // accepted.
    const std::vector<Case> cases = {
        {0, nullptr, nullptr, nullptr, "TimegridRowNotPositive(0)"},
        {-3, "00:00", "00:00", "23:00", "TimegridRowNotPositive(-3)"},
        {1441, nullptr, "08:00", nullptr, "TimegridRowBeyondDay(1441)"},
        {1440, "07:30", "08:15", nullptr, ""},
        {2, "07:30", nullptr, nullptr, "TimegridRowIncomplete(2)"},
        {2, nullptr, nullptr, "09:00", "TimegridRowIncomplete(2)"},
        // Start at midnight and an inverted end in one row: only the first.
        {1, "00:00", "00:00", nullptr, "TimegridStartsAtMidnight(1)"},
        {1, "00:00", "00:45", nullptr, "TimegridStartsAtMidnight(1)"},
        {1, "23:00", "00:00", nullptr, "TimegridEndNotAfterStart(1)"},
        {3, "09:00", "08:00", "10:00", "TimegridEndNotAfterStart(3)"},
        {3, "08:10", "08:10", nullptr, "TimegridEndNotAfterStart(3)"},
        {2, "08:10", "09:00", "08:15", "TimegridOverlapsPrevious(2)"},
        {2, "08:15", "09:00", "08:15", ""},
        {2, "00:01", "23:59", nullptr, ""},
    };
    for (const Case& c : cases) {
        const auto fault = Timegrid::checkRow(c.period, maybe(c.start), maybe(c.end), maybe(c.previousEnd));
        EXPECT_EQ(fault ? toString(*fault) : QString(), c.expected) << c.period << " " << c.expected.toStdString();
    }
}

TEST(TimegridTest, RowFaultsCompareByKindAndPeriod)
{
    const TimegridRowFault a = TimegridRowIncomplete{2};
    EXPECT_EQ(a, TimegridRowFault(TimegridRowIncomplete{2}));
    EXPECT_NE(a, TimegridRowFault(TimegridRowIncomplete{3}));
    // Same period but another kind: the number alone must not make two faults equal.
    EXPECT_NE(a, TimegridRowFault(TimegridStartsAtMidnight{2}));
    EXPECT_EQ(qHash(a), qHash(TimegridRowFault(TimegridRowIncomplete{2})));
    EXPECT_EQ(kindOf(a), TimegridRowFaultKind::rowIncomplete);
    EXPECT_EQ(periodOf(a), 2);
}

TEST(TimegridTest, ValidationCollectsFaultsInRowOrder)
{
    struct Case
    {
        QList<TimegridDraftRow> rows;
        QList<TimegridFault> expected;
    };
    // Rows are numbered from 1, and having no rows is a fault of its own. In the fifth case row 1
    // is faulty, so row 2 passes with its start at 07:00; row 3 is then checked against row 2 and
    // overlaps, as 07:15 is before 07:30.
    const std::vector<Case> cases = {
        {{}, {TimegridEmpty{}}},
        {{row("07:30", "08:15"), row("08:15", "09:00")}, {}},
        {{row("07:30", "08:15"), row("08:10", "09:00")}, {TimegridRowFault(TimegridOverlapsPrevious{2})}},
        // After a faulty row the next one is checked against nothing, not even row 1.
        {{row("07:30", "08:15"), row(nullptr, "09:00"), row("08:00", "08:45")},
         {TimegridRowFault(TimegridRowIncomplete{2})}},
        {{row("09:00", "08:00"), row("07:00", "07:30"), row("07:15", "08:00")},
         {TimegridRowFault(TimegridEndNotAfterStart{1}), TimegridRowFault(TimegridOverlapsPrevious{3})}},
        {{row("00:00", "00:45"), row("23:00", "00:00")},
         {TimegridRowFault(TimegridStartsAtMidnight{1}), TimegridRowFault(TimegridEndNotAfterStart{2})}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(faultsOf(c.rows), c.expected) << toString(c.expected).toStdString();
    }
}

TEST(TimegridTest, ValidGridKeepsRowsAsPeriods)
{
    const TimegridValidation validation = Timegrid::validated({row("07:30", "08:15"), row("08:15", "09:00")});
    ASSERT_TRUE(std::holds_alternative<TimegridValid>(validation));
    // This refers into validation, which therefore has to stay alive while grid is used.
    const Timegrid& grid = std::get<TimegridValid>(validation).grid;
    EXPECT_EQ(grid.slotList(), (QList<TimegridSlot>{{1, t("07:30"), t("08:15")}, {2, t("08:15"), t("09:00")}}));
    EXPECT_EQ(grid.first().period, 1);
    EXPECT_EQ(grid.last().minutes(), 45);
    EXPECT_EQ(grid.toString(), QStringLiteral("Timegrid(1. 07:30–08:15, 2. 08:15–09:00)"));
    EXPECT_EQ(grid.draft(), (QList<TimegridDraftRow>{row("07:30", "08:15"), row("08:15", "09:00")}));
}

TEST(TimegridTest, SyntheticGridOfEightPeriods)
{
    const Timegrid grid = Timegrid::synthetic(8);
    // Periods last 45 minutes with 10 between them, so starts are 55 minutes apart: period 8
    // begins 7 * 55 = 385 minutes after 07:30, at 13:55.
    const QStringList expected = {"1. 07:30–08:15", "2. 08:25–09:10", "3. 09:20–10:05", "4. 10:15–11:00",
                                  "5. 11:10–11:55", "6. 12:05–12:50", "7. 13:00–13:45", "8. 13:55–14:40"};
    QStringList texts;
    for (const TimegridSlot& slot : grid.slotList()) {
        texts.append(slot.toString());
    }
    EXPECT_EQ(texts, expected);

    const Instant stamp = Instant::utc(2025, 9, 1);
    const TimegridUnitList units = grid.toUnits(stamp);
    // Has to hold before the loop, which uses one index for both units and slots.
    ASSERT_EQ(units->size(), 8u);
    for (std::size_t i = 0; i < units->size(); ++i) {
        const TimegridUnitEntity& each = (*units)[i];
        EXPECT_EQ(each, (TimegridUnitEntity{static_cast<int>(i) + 1, grid.slotList()[i].start, grid.slotList()[i].end,
                                            stamp}));
    }
}

TEST(TimegridTest, SyntheticGridLimits)
{
    const Timegrid eighteen = Timegrid::synthetic(18);
    // 17 * 55 = 935 minutes after 07:30 is 23:05, so the last period still ends before midnight.
    EXPECT_EQ(eighteen.last().toString(), QStringLiteral("18. 23:05–23:50"));

    try {
        Timegrid::synthetic(0);
        // FAIL leaves the test at once, so a missing exception cannot go unnoticed.
        FAIL() << "no error";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Vorgabe-Raster für 0 Stunden: [TimegridEmpty]"));
    }
    try {
        // Period 19 would start 18 * 55 = 990 minutes after 07:30, at minute 1440, which is no
        // longer a time of this day. The error is therefore about the clock time, not about a grid
        // fault as with 0 periods.
        Timegrid::synthetic(19);
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Keine ClockTime: 1440 Minuten"));
    }
}

TEST(TimegridTest, DraftOfStoredUnits)
{
    struct Case
    {
        std::vector<TimegridUnitEntity> units;
        QList<TimegridDraftRow> expected;
    };
    // The highest period sets the number of rows: units 4, 1 and 2 give four rows with the third
    // one empty.
    const std::vector<Case> cases = {
        {{}, {}},
        // A gap becomes an empty row; units need not be in order.
        {{unit(4, "10:15", "11:00"), unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10")},
         {row("07:30", "08:15"), row("08:25", "09:10"), TimegridDraftRow{}, row("10:15", "11:00")}},
        // The first of two units of one period wins.
        {{unit(3, "09:20", "10:05"), unit(3, "09:30", "10:15")},
         {TimegridDraftRow{}, TimegridDraftRow{}, row("09:20", "10:05")}},
        // Rows that did not validate still come back for the editor, but a period below 1 has none.
        {{unit(0, "07:00", "07:45"), unit(1, "09:00", "08:00")}, {row("09:00", "08:00")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timegrid::draftOf(c.units), c.expected);
    }
}

TEST(TimegridTest, DraftRowEditsAndText)
{
    const TimegridDraftRow empty;
    EXPECT_EQ(empty.toString(), QStringLiteral("Row(–, –)"));
    // withStart returns a changed copy; the last check of this test shows that empty has kept its
    // value.
    const TimegridDraftRow started = empty.withStart(t("07:30"));
    EXPECT_EQ(started.toString(), QStringLiteral("Row(07:30, –)"));
    EXPECT_EQ(started.withEnd(t("08:15")), row("07:30", "08:15"));
    EXPECT_EQ(empty, TimegridDraftRow{});
}

}  // namespace
}  // namespace sorvantik
