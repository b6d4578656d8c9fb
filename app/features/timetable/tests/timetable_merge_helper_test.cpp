/*
 * Checks how a week's timetable is put together from a teacher's own schedules, imported lessons
 * and day entries, and how many period rows that week needs. Most inputs go through gridOf, which
 * fills in the year settings and returns the days from buildGrid, while the row count comes from
 * separate calls that take the same schedules and holidays. The two paths can differ: a lesson
 * that is not drawn may still raise the rows, but a blocked day contributes to neither. The last
 * tests use both results, for counting lessons outside the grid and for deciding whether later
 * periods are offered.
 */
#include "app/features/timetable/timetable_merge_helper.h"

#include "app/features/timetable/tests/timetable_week_fixtures.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::weekDay;

const CalendarDay kMergeMonday = weekDay("2024-01-08");
const CalendarDay kMergeTuesday = weekDay("2024-01-09");

// One line per drawn lesson: its source, class and periods, "cancelled" when it is.
QStringList drawn(const TimetableDayData& day)
{
    QStringList lines;
    for (const TimetableLesson& lesson : day.lessons) {
        QString line = toString(lesson.source) + u' ' + lesson.className + u' ' + QString::number(lesson.period) + u'+'
                       + QString::number(lesson.periodCount);
        if (lesson.isCancelled) {
            line += QStringLiteral(" cancelled");
        }
        lines.append(line);
    }
    return lines;
}

// The tests fill the first four members by position, so their order matters; the others have
// defaults for the year 23/24 and are set by name afterwards.
struct GridInput
{
    QList<SchoolClassEntity> classes;
    QList<ScheduleEntity> schedules;
    QList<TimetableLesson> imported;
    QList<UntisDayEntry> entries;
    QString viewed = QStringLiteral("23/24");
    SchoolYearConfigSet configs = test::germanYears();
    QList<DaySpan> holidays;
};

// The returned list starts at the given Monday, so index 1 is Tuesday. Holidays are built for
// 23/24 whatever year is viewed, so a test that views another year would need to change this too.
QList<TimetableDayData> gridOf(const GridInput& in, CalendarDay monday = kMergeMonday)
{
    return TimetableMergeHelper::buildGrid(in.viewed, in.classes, in.entries,
                                           test::holidaysOf(in.configs, "23/24", in.holidays), in.imported, monday,
                                           in.schedules, in.configs);
}

TEST(TimetableMergeHelper, OwnAndImportedLessonsOfOneClassHideEachOtherByTheFourRules)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b", QStringLiteral("Mathe"));
    TimetableLesson cancelledLinked = test::weekImported(kMergeTuesday, 4, 1, c7b);
    cancelledLinked.isCancelled = true;
    TimetableLesson cancelledAtThree = test::weekImported(kMergeTuesday, 3, 1, c7b);
    cancelledAtThree.isCancelled = true;
    // Built without a class, so the rules for lessons of one class have nothing to match it by;
    // the name 8c just makes it visible in the output.
    TimetableLesson unlinked = test::weekImported(kMergeTuesday, 3, 2);
    unlinked.className = QStringLiteral("8c");

    struct Case
    {
        const char* name;
        ScheduleEntity own;
        TimetableLesson imported;
        QStringList expected;
    };
    // A regular own lesson gives way to an overlapping import of its class, held or cancelled, and
    // disappears whole: own periods 3+2 beside an import on 4 leave period 3 empty. A single own
    // lesson, marked by the last argument true, is stronger: it hides a cancelled import, and
    // beside a held one both are drawn. An import without a class link hides nothing, so both
    // stay.
    const QList<Case> cases{
        {"regular beside held",
         test::weekSchedule("s", "c7b", kMergeTuesday, 3, 2),
         test::weekImported(kMergeTuesday, 4, 1, c7b),
         {"LessonSource.untis 7b 4+1"}},
        {"regular beside cancelled",
         test::weekSchedule("s", "c7b", kMergeTuesday, 3, 2),
         cancelledLinked,
         {"LessonSource.untis 7b 4+1 cancelled"}},
        {"single beside cancelled",
         test::weekSchedule("s", "c7b", kMergeTuesday, 3, 1, true),
         cancelledAtThree,
         {"LessonSource.manual 7b 3+1"}},
        {"single beside held",
         test::weekSchedule("s", "c7b", kMergeTuesday, 3, 1, true),
         test::weekImported(kMergeTuesday, 3, 1, c7b),
         {"LessonSource.untis 7b 3+1", "LessonSource.manual 7b 3+1"}},
        {"unlinked import beside regular",
         test::weekSchedule("s", "c7b", kMergeTuesday, 3, 2),
         unlinked,
         {"LessonSource.untis 8c 3+2", "LessonSource.manual 7b 3+2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TimetableDayData> days = gridOf({{c7b}, {c.own}, {c.imported}, {}});
        ASSERT_EQ(days.size(), 5);
        EXPECT_EQ(drawn(days.at(1)), c.expected);
        // The lesson is on Tuesday; an empty Monday shows that it did not spill onto a
        // neighbouring day.
        EXPECT_TRUE(days.at(0).lessons.isEmpty());
    }
}

TEST(TimetableMergeHelper, AnOwnLessonOfAMissingClassIsNotDrawnButStillReachesItsPeriod)
{
    // The schedule points to the class id "deleted" while c7b is the sole class supplied.
    GridInput in{{test::weekClass("c7b", "7b")}, {test::weekSchedule("gone", "deleted", kMergeTuesday, 9, 1)}, {}, {}};
    const QList<TimetableDayData> days = gridOf(in);
    EXPECT_TRUE(days.at(1).lessons.isEmpty());

    const DaySlots slots = DaySlots::of({});
    // No class list is passed to the period computation, so it cannot notice the missing class,
    // and the lesson at period 9 counts like any other.
    const DayPeriods tuesday = TimetableMergeHelper::computePeriodsForDay(
        in.viewed, kMergeTuesday, test::holidaysOf(in.configs, "23/24"), {}, in.schedules, in.configs, slots);
    EXPECT_EQ(tuesday.occupiedThrough(), 9);
    // One busy day is enough for the week: Tuesday reaches period 9 and the other four days are
    // free, yet the result is 9.
    const DayPeriods week = TimetableMergeHelper::computeWeekPeriods(in.viewed, QList<DaySlots>(5, slots),
                                                                     test::holidaysOf(in.configs, "23/24"), {},
                                                                     kMergeMonday, in.schedules, in.configs);
    EXPECT_EQ(week.occupiedThrough(), 9);
}

TEST(TimetableMergeHelper, OwnLessonsCarryTheirClassAndScheduleAndImportedOnesComeFirst)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b");
    const ScheduleEntity own = test::weekSchedule("s", "c7b", kMergeTuesday, 1, 1);
    // The import sits at period 5 and the own lesson at period 1, so imported-first outranks the
    // order of periods.
    const QList<TimetableDayData> days = gridOf({{c7b}, {own}, {test::weekImported(kMergeTuesday, 5)}, {}});
    ASSERT_EQ(days.at(1).lessons.size(), 2);
    const TimetableLesson& mine = days.at(1).lessons.at(1);
    EXPECT_EQ(mine.source, LessonSource::manual);
    EXPECT_EQ(mine.subject, QString());  // a class without subject
    EXPECT_EQ(mine.classId, QStringLiteral("c7b"));
    EXPECT_EQ(mine.schoolClass, c7b);
    EXPECT_EQ(mine.schedule, own);
    // An own lesson gets its day from the list it stands in and leaves date empty, unlike an
    // imported one.
    EXPECT_FALSE(mine.date.has_value());
    EXPECT_EQ(days.at(1).lessons.at(0).source, LessonSource::untis);
}

TEST(TimetableMergeHelper, ImportedPeriodsOfOneLessonJoinIntoOneTile)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b");
    const auto period = [&](int p) { return test::weekImported(kMergeTuesday, p, 1, c7b); };
    // Gives a period its own info and room text, so that the join of two differing texts can be
    // told from the join of equal ones.
    const auto texts = [&](int p, const char* info, const char* room) {
        TimetableLesson lesson = period(p);
        lesson.infoText = QString::fromLatin1(info);
        lesson.roomName = QString::fromLatin1(room);
        return lesson;
    };
    TimetableLesson cancelledFirst = period(1);
    cancelledFirst.isCancelled = true;
    TimetableLesson primary = period(2);
    primary.isPrimary = true;
    primary.roomName = QStringLiteral("P");

    struct Case
    {
        const char* name;
        QList<TimetableLesson> input;
        // period+count, then info and room of each tile.
        QStringList expected;
    };
    const auto describe = [](const QList<TimetableLesson>& tiles) {
        QStringList lines;
        for (const TimetableLesson& tile : tiles) {
            lines.append(QString::number(tile.period) + u'+' + QString::number(tile.periodCount) + u' '
                         + tile.infoText.value_or(QStringLiteral("-")) + u' '
                         + tile.roomName.value_or(QStringLiteral("-")) + (tile.isPrimary ? " primary" : "")
                         + (tile.isCancelled ? " cancelled" : ""));
        }
        return lines;
    };
    // Periods are put in order before joining: period 2 with text B comes first in the input, yet
    // the tile reads "A / B". Info texts are joined by a slash and rooms by a comma, and an equal
    // text is not repeated. A cancelled period does not join a held neighbour, since one tile has
    // one cancelled state. Two lessons on the same period collapse into one, and the primary one
    // stays with its room P even when it comes second.
    const QList<Case> cases{
        {"two texts joined", {texts(2, "B", "R2"), texts(1, "A", "R1")}, {"1+2 A / B R1, R2"}},
        {"equal texts kept once", {texts(1, "A", "R1"), texts(2, "A", "R1")}, {"1+2 A R1"}},
        {"cancelled beside held", {cancelledFirst, period(2)}, {"1+1 - - cancelled", "2+1 - -"}},
        {"three periods", {period(3), period(1), period(2)}, {"1+3 - -"}},
        {"primary wins its place", {period(2), primary}, {"2+1 - P primary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(TimetableMergeHelper::mergeUntisLessons(c.input)), c.expected);
    }

    // Another class, or the same periods on another day, stay apart.
    TimetableLesson other = period(2);
    // Just the linked class is replaced while the class name is left alone, so the tiles are kept
    // apart by the link.
    other.schoolClass = test::weekClass("c8", "8a");
    TimetableLesson nextDay = period(2);
    nextDay.date = kMergeTuesday.next();
    EXPECT_EQ(TimetableMergeHelper::mergeUntisLessons({period(1), other, nextDay}).size(), 3);
}

TEST(TimetableMergeHelper, BlockedDaysStayEmptyAndCountForNothing)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b");
    const CalendarDay wednesday = weekDay("2024-01-10");
    // The Wednesday gets one item of each kind: an own lesson at period 10, an import at period 3
    // and a day entry at 07:00. The holiday has to suppress all three.
    GridInput holiday{{c7b},
                      {test::weekSchedule("s", "c7b", wednesday, 10, 1)},
                      {test::weekImported(wednesday, 3, 1, c7b)},
                      {UntisDayEntry{wednesday,
                                     ClockSpan(test::weekTime("07:00"), test::weekTime("07:30")),
                                     QStringLiteral("7b"),
                                     QString(),
                                     {},
                                     {},
                                     {},
                                     false,
                                     {}}}};
    holiday.holidays = {DaySpan(wednesday, wednesday)};
    QList<TimetableDayData> days = gridOf(holiday);
    // The day itself stays in the week with its number 3 and the reason for the block; its two
    // lists are empty.
    EXPECT_EQ(days.at(2), (TimetableDayData{3, {}, {}, DayBlock::holiday, std::nullopt}));
    const DayPeriods week =
        TimetableMergeHelper::computeWeekPeriods(holiday.viewed, QList<DaySlots>(5, DaySlots::of({})),
                                                 test::holidaysOf(holiday.configs, "23/24", holiday.holidays),
                                                 holiday.imported, kMergeMonday, holiday.schedules, holiday.configs);
    // Had the blocked day counted, this would be 10 from the own lesson or 3 from the import.
    EXPECT_EQ(week.occupiedThrough(), 0);

    // 31 July 2024 ends 23/24; Thursday and Friday belong to 24/25 with their lessons.
    const CalendarDay summer = weekDay("2024-07-29");
    GridInput turn{{c7b}, {test::weekSchedule("s", "c7b", weekDay("2024-08-01"), 6, 1)}, {}, {}};
    days = gridOf(turn, summer);
    // The label is a dash on days of the viewed year and names the other year on days that belong
    // to it, which is why both parts are compared.
    QStringList blocks;
    for (const TimetableDayData& day : days) {
        blocks.append(toString(day.block) + u' ' + day.otherYearLabel.value_or(QStringLiteral("-")));
    }
    EXPECT_EQ(blocks, (QStringList{"DayBlock.none -", "DayBlock.none -", "DayBlock.none -",
                                   "DayBlock.otherSchoolYear 24/25", "DayBlock.otherSchoolYear 24/25"}));
    EXPECT_TRUE(days.at(3).lessons.isEmpty());
    // The lesson at period 6 falls on 1 August, in 24/25, so it adds no rows while 23/24 is
    // viewed.
    EXPECT_EQ(TimetableMergeHelper::computeWeekPeriods(turn.viewed, QList<DaySlots>(5, DaySlots::of({})),
                                                       test::holidaysOf(turn.configs, "23/24"), {}, summer,
                                                       turn.schedules, turn.configs)
                  .occupiedThrough(),
              0);

    // A stored year whose teaching ends on Wednesday 24 July; a holiday outside the window still
    // reads as a holiday.
    GridInput window{{c7b}, {}, {}, {}};
    window.configs = SchoolYearConfigSet::validated(
        {{QStringLiteral("23/24"),
          SchoolYearConfig{DaySpan(weekDay("2023-08-01"), weekDay("2024-07-24")), weekDay("2024-01-31")}}},
        QStringLiteral("DE"));
    // Thursday 25 July is merely outside the window, while Friday the 26th is outside it and a
    // holiday. The two blocks compete on Friday, and the holiday is reported.
    window.holidays = {DaySpan(weekDay("2024-07-26"), weekDay("2024-07-26"))};
    blocks.clear();
    for (const TimetableDayData& day : gridOf(window, weekDay("2024-07-22"))) {
        blocks.append(toString(day.block));
    }
    EXPECT_EQ(blocks, (QStringList{"DayBlock.none", "DayBlock.none", "DayBlock.none", "DayBlock.outsideTeachingWindow",
                                   "DayBlock.holiday"}));
}

TEST(TimetableMergeHelper, OwnLessonsOutsideTheGridAreCountedAndStillRaiseTheRows)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b");
    const SchoolYearConfigSet configs = test::germanYears();
    const Holidays none = test::holidaysOf(configs, "23/24");
    // Returns two numbers for one own lesson on Tuesday: how many own lessons do not fit the grid,
    // and the last period the week occupies. The same grid is used for the five days, and nothing
    // is imported, so both numbers come from that lesson.
    const auto countOn = [&](const TimegridUnitList& grid, const ScheduleEntity& own) {
        const QList<DaySlots> slots(5, DaySlots::cached(grid));
        const QList<TimetableDayData> days =
            TimetableMergeHelper::buildGrid(QStringLiteral("23/24"), {c7b}, {}, none, {}, kMergeMonday, {own}, configs);
        const DayPeriods week = TimetableMergeHelper::computeWeekPeriods(QStringLiteral("23/24"), slots, none, {},
                                                                         kMergeMonday, {own}, configs);
        return std::make_pair(TimetableMergeHelper::offGridOwnCount(days, slots), week.occupiedThrough());
    };
    // The grid ends at period 8, so a lesson at 9 is counted as outside and still raises the rows
    // to 9.
    EXPECT_EQ(countOn(test::schoolDayGrid(), test::weekSchedule("s", "c7b", kMergeTuesday, 9, 1)),
              std::make_pair(1, 9));
    // Periods 7 and 8 are both in the grid: the last period itself still fits.
    EXPECT_EQ(countOn(test::schoolDayGrid(), test::weekSchedule("s", "c7b", kMergeTuesday, 7, 2)),
              std::make_pair(0, 8));
    // The numbering jumps from 2 to 4, so a period can be missing inside the grid and not just
    // after its end.
    const TimegridUnitList gap = makeTimegridUnitList(
        {TimegridUnitEntity{1, test::weekTime("08:00"), test::weekTime("08:45"), Instant::epoch()},
         TimegridUnitEntity{2, test::weekTime("08:45"), test::weekTime("09:30"), Instant::epoch()},
         TimegridUnitEntity{4, test::weekTime("10:30"), test::weekTime("11:15"), Instant::epoch()}});
    // The lesson covers 3 and 4. Period 4 exists, but the missing 3 is enough to count the lesson,
    // and it counts once.
    EXPECT_EQ(countOn(gap, test::weekSchedule("s", "c7b", kMergeTuesday, 3, 2)).first, 1);
}

TEST(TimetableMergeHelper, TheLaterPeriodsAreOfferedOnlyWhereADayIsShown)
{
    std::vector<TimegridUnitEntity> ten;
    for (int period = 1; period <= 10; ++period) {
        // Each period lasts 45 minutes with 5 minutes before the next: period 1 runs from minute
        // 470, 07:50, to 515, 08:35, and period 2 starts at 520.
        ten.push_back(TimegridUnitEntity{period, ClockTime::fromMinutes(420 + 50 * period),
                                         ClockTime::fromMinutes(465 + 50 * period), Instant::epoch()});
    }
    // Ten periods of which the week uses six: the later ones start out hidden, and without that
    // the button checks below would prove nothing.
    const DayPeriods hidden = DayPeriods::of(DaySlots::of(ten), 6);
    ASSERT_TRUE(hidden.hasHiddenPeriods());
    const DayPeriods eight = DayPeriods::of(DaySlots::of({}), 6);

    GridInput holidays{{}, {}, {}, {}};
    // A span includes both its ends, so four days after Monday closes the whole week through
    // Friday.
    holidays.holidays = {DaySpan(kMergeMonday, kMergeMonday.addDays(4))};
    const QList<TimetableDayData> closed = gridOf(holidays);
    GridInput midweek{{}, {}, {}, {}};
    midweek.holidays = {DaySpan(kMergeMonday.addDays(2), kMergeMonday.addDays(2))};
    const QList<TimetableDayData> open = gridOf(midweek);

    // Hidden periods alone are not enough; some day in view has to be open. Without a selected day
    // the whole week counts, so one holiday on Wednesday does not remove the button.
    EXPECT_FALSE(TimetableMergeHelper::showExpandPeriodsButton(closed, std::nullopt, hidden));
    EXPECT_TRUE(TimetableMergeHelper::showExpandPeriodsButton(open, std::nullopt, hidden));
    EXPECT_FALSE(TimetableMergeHelper::showExpandPeriodsButton(open, std::nullopt, eight));
    // With a selected day just that day matters: Tuesday is open and offers the button, but day 3
    // is the holiday and does not, although the rest of the week is open.
    EXPECT_TRUE(TimetableMergeHelper::showExpandPeriodsButton(open, 2, hidden));
    EXPECT_FALSE(TimetableMergeHelper::showExpandPeriodsButton(open, 3, hidden));
}

}  // namespace
}  // namespace sorvantik
