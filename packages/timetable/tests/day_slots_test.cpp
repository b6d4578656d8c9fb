/*
 * Checks how a day's stored units become lesson slots and breaks, and how many periods a day or
 * week then shows. The slot tests build a DaySlots from a unit list, then look up slots by period,
 * by time span and by single moment. The cache tests compare the addresses of the lesson data to
 * tell a shared conversion from a repeated one. The period tests feed such days into DayPeriods,
 * together with the last occupied period, and combine several days into a week.
 */
#include "packages/timetable/timegrid/day_periods.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/tests/timetable_test_support.h"
#include "packages/timetable/timegrid/timegrid.h"

#include <gtest/gtest.h>

#include <new>

namespace sorvantik {
namespace {

using test::t;
using test::unit;

// Gives a missing reference a text of its own, so tables can expect "none" and a failure prints
// readable values.
QString textOf(const std::optional<DaySlotRef>& ref)
{
    return ref ? toString(*ref) : QStringLiteral("none");
}

// An empty unit list stands for the default grid, not for a day without lessons.
DaySlots defaultDay()
{
    return DaySlots::of({});
}

TEST(DaySlotsTest, DefaultGridWithSevenBreaks)
{
    const DaySlots daySlots = defaultDay();
    ASSERT_EQ(daySlots.lessons().size(), 8);
    EXPECT_EQ(daySlots.lessons().first().toString(), QStringLiteral("LessonSlot(1. 07:30–08:15, defaultGrid)"));
    EXPECT_EQ(daySlots.lessons().last().toString(), QStringLiteral("LessonSlot(8. 13:55–14:40, defaultGrid)"));
    ASSERT_EQ(daySlots.breaks().size(), 7);
    for (const BreakSlot& pause : daySlots.breaks()) {
        EXPECT_EQ(pause.end.minutes() - pause.start.minutes(), 10);
        EXPECT_EQ(pause.origin, SlotOrigin::defaultGrid);
    }
    EXPECT_EQ(daySlots.breaks().first().toString(), QStringLiteral("BreakSlot(nach 1. 08:15–08:25)"));
    EXPECT_EQ(daySlots.toString(), QStringLiteral("DaySlots(8 Stunden, 7 Pausen)"));
    EXPECT_EQ(daySlots.maxSelectable(), 8);
    // Minutes since midnight: 450 is 07:30, the start of period 1, and 605 is 10:05, the end of
    // period 3.
    EXPECT_EQ(daySlots.spanUpTo(3), std::make_pair(450, 605));
}

TEST(DaySlotsTest, StoredUnits)
{
    struct Case
    {
        const char* name;
        std::vector<TimegridUnitEntity> units;
        QList<int> periods;
        QStringList breaks;
    };
    // The first case is unsorted on purpose: slots must come out by period, and the free time
    // between periods 2 and 4 is no break because period 3 is missing. Touching lessons get no
    // break of zero length. Units with period 0 or without a length are dropped, and if nothing
    // remains the day stays empty instead of falling back to the default grid.
    const std::vector<Case> cases = {
        {"gap in periods",
         {unit(4, "10:15", "11:00"), unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10")},
         {1, 2, 4},
         {"BreakSlot(nach 1. 08:15–08:25)"}},
        {"touching periods", {unit(1, "07:30", "08:15"), unit(2, "08:15", "09:00")}, {1, 2}, {}},
        {"dropped units", {unit(0, "07:00", "07:45"), unit(2, "10:00", "10:00"), unit(3, "09:00", "09:45")}, {3}, {}},
        {"only dropped units", {unit(1, "10:00", "10:00")}, {}, {}},
    };
    for (const Case& c : cases) {
        const DaySlots daySlots = DaySlots::of(c.units);
        QList<int> periods;
        for (const LessonSlot& slot : daySlots.lessons()) {
            periods.append(slot.period);
            EXPECT_EQ(slot.origin, SlotOrigin::grid) << c.name;
        }
        QStringList breaks;
        for (const BreakSlot& pause : daySlots.breaks()) {
            breaks.append(pause.toString());
        }
        EXPECT_EQ(periods, c.periods) << c.name;
        EXPECT_EQ(breaks, c.breaks) << c.name;
        // The limit is the highest period number, not the number of lessons: periods 1, 2 and 4
        // give 4.
        EXPECT_EQ(daySlots.maxSelectable(), c.periods.isEmpty() ? 0 : c.periods.last()) << c.name;
    }
}

TEST(DaySlotsTest, FirstUnitOfAPeriodWins)
{
    // Both units claim period 3; the one listed first keeps it, so the start is 09:20 and not
    // 09:30.
    const DaySlots daySlots = DaySlots::of({unit(3, "09:20", "10:05"), unit(3, "09:30", "10:15")});
    ASSERT_TRUE(daySlots.slotFor(3));
    EXPECT_EQ(daySlots.slotFor(3)->start, t("09:20"));
    EXPECT_FALSE(daySlots.slotFor(0));
    EXPECT_FALSE(daySlots.slotFor(2));
    EXPECT_TRUE(daySlots.isSelectable(3));
    EXPECT_FALSE(daySlots.isSelectable(4));
}

TEST(DaySlotsTest, LocateAndAtOnTheDefaultGrid)
{
    const DaySlots daySlots = defaultDay();
    struct Case
    {
        const char* start;
        const char* end;
        QString expected;
    };
    // A span must match slot borders exactly. 09:20–14:40 starts with period 3 and ends with
    // period 8, hence 3.+6; 07:30–09:00 ends inside period 2 and gives none, as does 08:15–08:30,
    // which starts as a break but runs into a lesson.
    const std::vector<Case> spans = {
        {"07:30", "08:15", "LessonSpanRef(1.+1)"},
        {"07:30", "09:10", "LessonSpanRef(1.+2)"},
        {"09:20", "14:40", "LessonSpanRef(3.+6)"},
        {"07:30", "09:00", "none"},
        {"08:15", "08:25", "BreakAfterRef(nach 1.)"},
        {"08:15", "08:30", "none"},
        {"07:00", "08:15", "none"},
    };
    for (const Case& c : spans) {
        EXPECT_EQ(textOf(daySlots.locate(t(c.start), t(c.end))), c.expected) << c.start << "-" << c.end;
    }
    // A slot includes its start and excludes its end: 08:14 is still period 1, 08:15 already the
    // break, and 14:40 lies after the day.
    const std::vector<std::pair<const char*, QString>> times = {
        {"07:30", "LessonSpanRef(1.+1)"},
        {"08:14", "LessonSpanRef(1.+1)"},
        {"08:15", "BreakAfterRef(nach 1.)"},
        {"08:25", "LessonSpanRef(2.+1)"},
        {"14:39", "LessonSpanRef(8.+1)"},
        {"07:29", "none"},
        {"14:40", "none"},
    };
    for (const auto& [time, expected] : times) {
        EXPECT_EQ(textOf(daySlots.at(t(time))), expected) << time;
    }
    EXPECT_EQ(daySlots.breakAfter(7)->toString(), QStringLiteral("BreakSlot(nach 7. 13:45–13:55)"));
    EXPECT_FALSE(daySlots.breakAfter(8));
}

TEST(DaySlotsTest, LocateStopsAtAGapInThePeriods)
{
    const DaySlots daySlots =
        DaySlots::of({unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10"), unit(4, "10:15", "11:00")});
    EXPECT_EQ(textOf(daySlots.locate(t("07:30"), t("09:10"))), QStringLiteral("LessonSpanRef(1.+2)"));
    // Both ends lie on slot borders, but period 3 is missing in between, so the lessons are not
    // consecutive.
    EXPECT_EQ(textOf(daySlots.locate(t("07:30"), t("11:00"))), QStringLiteral("none"));
    EXPECT_EQ(textOf(daySlots.at(t("09:30"))), QStringLiteral("none"));
    // Period 3 does not exist, so the span ends with period 2 at 09:10, which is minute 550.
    EXPECT_EQ(daySlots.spanUpTo(3), std::make_pair(450, 550));
    // The only lesson is period 4, so nothing lies within the first three periods.
    EXPECT_FALSE(DaySlots::of({unit(4, "10:15", "11:00")}).spanUpTo(3));
}

TEST(DaySlotsTest, EqualityGoesOverTheLessons)
{
    const std::vector<TimegridUnitEntity> units = {unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10")};
    std::vector<TimegridUnitEntity> restamped = units;
    // A new time stamp alone must change neither equality nor hash, since the slots carry only the
    // lesson data.
    restamped[0].updatedAt = Instant::utc(2025, 1, 1);
    EXPECT_EQ(DaySlots::of(units), DaySlots::of(restamped));
    EXPECT_EQ(qHash(DaySlots::of(units)), qHash(DaySlots::of(restamped)));
    EXPECT_NE(DaySlots::of(units), DaySlots::of({unit(1, "07:30", "08:15")}));
    // The same times from the default grid differ by origin.
    EXPECT_NE(DaySlots::of(*Timegrid::synthetic(8).toUnits(Instant::epoch())), defaultDay());
}

// Places unit lists in one fixed buffer, so a new list can take the address of a freed one.
class RecycledList
{
public:
    // Only one list may live in the buffer at a time, and this object must outlive it. The deleter
    // runs the destructor without freeing memory, as the bytes belong to the buffer.
    TimegridUnitList make(std::vector<TimegridUnitEntity> units)
    {
        auto* list = new (m_buffer) std::vector<TimegridUnitEntity>(std::move(units));
        return TimegridUnitList(list, [](const std::vector<TimegridUnitEntity>* gone) { std::destroy_at(gone); });
    }

private:
    // Constructing a vector in raw bytes requires the vector's own alignment, which a plain char
    // array does not guarantee.
    alignas(std::vector<TimegridUnitEntity>) unsigned char m_buffer[sizeof(std::vector<TimegridUnitEntity>)];
};

TEST(DaySlotsTest, CachedConvertsALiveListOnce)
{
    const TimegridUnitList units = makeTimegridUnitList({unit(1, "07:30", "08:15"), unit(2, "08:25", "09:10")});
    const DaySlots first = DaySlots::cached(units);
    const DaySlots second = DaySlots::cached(units);
    EXPECT_EQ(first, DaySlots::of(*units));
    // One conversion: both results share its lesson list.
    EXPECT_EQ(first.lessons().constData(), second.lessons().constData());

    // Equal content in another list is converted again: the cache goes by the list object, while
    // the results still compare equal.
    const TimegridUnitList equal = makeTimegridUnitList(*units);
    EXPECT_NE(DaySlots::cached(equal).lessons().constData(), first.lessons().constData());
    EXPECT_EQ(DaySlots::cached(equal), first);
}

TEST(DaySlotsTest, CachedNeverHandsADeadListsSlotsToANewOne)
{
    RecycledList buffer;
    TimegridUnitList old = buffer.make({unit(1, "07:30", "08:15")});
    const void* address = old.get();
    const DaySlots before = DaySlots::cached(old);
    // The old list has to be destroyed before make builds the next one in the same bytes.
    old.reset();
    const TimegridUnitList fresh = buffer.make({unit(1, "08:00", "08:45"), unit(2, "08:45", "09:30")});
    // Secures the premise of the test: with different addresses, a cache that looked at the
    // address alone would pass as well.
    ASSERT_EQ(fresh.get(), address);
    EXPECT_EQ(DaySlots::cached(fresh), DaySlots::of(*fresh));
    EXPECT_NE(DaySlots::cached(fresh), before);
}

TEST(DaySlotsTest, CachedEmptyListGivesTheDefaultGrid)
{
    EXPECT_EQ(DaySlots::cached(makeTimegridUnitList({})), defaultDay());
    // A null list is treated like an empty one.
    EXPECT_EQ(DaySlots::cached(nullptr), defaultDay());
}

TEST(DayPeriodsTest, VisibleRows)
{
    struct Case
    {
        int periods;
        int occupiedThrough;
        int compact;
        int full;
    };
    // The compact view shows eight rows, more if later periods are occupied, but no more than the
    // day has: 10 periods occupied through 9 give 9, through 12 give 10, and a day of 6 stays at
    // 6.
    const std::vector<Case> cases = {
        {10, 6, 8, 10}, {10, 9, 9, 10}, {10, 12, 10, 10}, {8, 6, 8, 8}, {8, 0, 8, 8}, {6, -2, 6, 6}, {0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        // A day with zero periods needs a unit that gets dropped, because an empty list would
        // yield the default grid.
        const DaySlots daySlots = c.periods == 0
                                      ? DaySlots::of({unit(1, "10:00", "10:00")})
                                      : DaySlots::of(*Timegrid::synthetic(c.periods).toUnits(Instant::epoch()));
        const DayPeriods day = DayPeriods::of(daySlots, c.occupiedThrough);
        EXPECT_EQ(day.selectable(), c.periods);
        EXPECT_EQ(day.drawableThrough(), c.periods);
        // A negative last occupied period counts as 0.
        EXPECT_EQ(day.occupiedThrough(), std::max(c.occupiedThrough, 0));
        EXPECT_EQ(day.compact(), c.compact) << day.toString().toStdString();
        EXPECT_EQ(day.full(), c.full) << day.toString().toStdString();
        EXPECT_EQ(day.hasHiddenPeriods(), c.compact < c.full);
    }
}

TEST(DayPeriodsTest, WeekTakesMaximaAndUnion)
{
    // This day offers only periods 1 and 4 but is occupied through 9, while the other offers ten
    // and is occupied through 2. The week's values thus come from different days: 10 selectable, 9
    // occupied, and period 2 selectable because one day has it.
    const DayPeriods gappy = DayPeriods::of(DaySlots::of({unit(1, "07:30", "08:15"), unit(4, "10:15", "11:00")}), 9);
    const DayPeriods ten = DayPeriods::of(DaySlots::of(*Timegrid::synthetic(10).toUnits(Instant::epoch())), 2);
    const DayPeriods week = DayPeriods::week({gappy, ten});
    EXPECT_EQ(week.toString(), QStringLiteral("DayPeriods(selectable: 10, occupiedThrough: 9, drawableThrough: 10)"));
    EXPECT_EQ(week.selectablePeriods(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(gappy.isSelectable(2));
    EXPECT_TRUE(week.isSelectable(2));
    EXPECT_EQ(week.compact(), 9);

    const DayPeriods none = DayPeriods::week({});
    EXPECT_EQ(none.toString(), QStringLiteral("DayPeriods(selectable: 0, occupiedThrough: 0, drawableThrough: 0)"));
    EXPECT_TRUE(none.selectablePeriods().empty());
    EXPECT_EQ(DayPeriods::week({ten}), ten);
    EXPECT_EQ(qHash(DayPeriods::week({ten})), qHash(ten));
    // The added day brings no new selectable period but raises the occupied one from 2 to 9, which
    // is enough to make the week differ.
    EXPECT_NE(DayPeriods::week({ten, gappy}), ten);
}

}  // namespace
}  // namespace sorvantik
