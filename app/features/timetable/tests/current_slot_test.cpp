/*
 * Checks what a school day shows at a given time: a running lesson, a break of the grid, or
 * nothing. Small builders make lessons for one Tuesday, the case table hands them with a clock
 * time to deriveCurrentSlot, and describe flattens the returned variant into a string that can be
 * compared. A second test covers spanOf, which turns a lesson's periods into clock times and needs
 * both ends in the grid.
 */
#include "app/features/timetable/current_slot.h"

#include "app/features/timetable/tests/timetable_week_fixtures.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::weekTime;

// The lesson is linked to class c7b and then renamed, so a name such as "A" tells candidates apart
// without changing the link. A case that needs an unlinked lesson passes it through classless.
TimetableLesson at(int period, const char* name, int count = 1)
{
    TimetableLesson lesson =
        test::weekImported(test::weekDay("2024-01-09"), period, count, test::weekClass("c7b", "7b"));
    lesson.className = QString::fromLatin1(name);
    return lesson;
}

TimetableLesson cancelled(TimetableLesson lesson)
{
    lesson.isCancelled = true;
    return lesson;
}

TimetableLesson classless(TimetableLesson lesson)
{
    lesson.schoolClass.reset();
    return lesson;
}

// The period is the one before the break: supervision(2) belongs to the break that ends at 09:50,
// when period 3 starts.
TimetableLesson supervision(int period)
{
    TimetableLesson lesson = classless(at(period, "Aufsicht"));
    lesson.lsType = QStringLiteral("bs");
    return lesson;
}

// "none", "lesson <name>", or "break until <HH:MM> next <name|-> bs <name|->".
QString describe(const CurrentSlot& slot)
{
    if (const auto* lesson = std::get_if<CurrentLesson>(&slot)) {
        return QStringLiteral("lesson ") + lesson->lesson.className;
    }
    if (const auto* pause = std::get_if<CurrentBreak>(&slot)) {
        const auto name = [](const std::optional<TimetableLesson>& lesson) {
            return lesson ? lesson->className : QStringLiteral("-");
        };
        return QStringLiteral("break until ") + pause->until.toString() + QStringLiteral(" next ") + name(pause->next)
               + QStringLiteral(" bs ") + name(pause->supervision);
    }
    return QStringLiteral("none");
}

TEST(CurrentSlot, TheSlotOfNowIsTheRunningLessonOrTheBreakOfTheGrid)
{
    const DaySlots slots = DaySlots::of(*test::schoolDayGrid());
    struct Case
    {
        const char* name;
        const char* time;
        QList<TimetableLesson> lessons;
        QString expected;
    };
    // Candidates for one period are ranked held before cancelled, then linked before classless,
    // then by list order. At 10:00 a cancelled A and a held B give B although A is listed first.
    const QList<Case> cases{
        {"before the first period", "07:00", {at(1, "A")}, "none"},
        {"after the last period", "16:00", {at(8, "A")}, "none"},
        {"a slot without a lesson", "10:00", {at(1, "A"), at(4, "B")}, "none"},
        {"a lesson in period 3", "10:00", {at(3, "A")}, "lesson A"},
        {"a double lesson from period 2", "10:00", {at(2, "A", 2)}, "lesson A"},
        {"held before cancelled", "10:00", {cancelled(at(3, "A")), at(3, "B")}, "lesson B"},
        {"a class before none", "10:00", {classless(at(3, "A")), at(3, "B")}, "lesson B"},
        {"equal candidates keep the day's order", "10:00", {at(3, "A"), at(3, "B")}, "lesson A"},
        {"a supervision is never the lesson", "09:00", {supervision(2)}, "none"},
        {"the break with next and supervision",
         "09:40",
         {at(1, "A"), supervision(2), at(3, "B"), at(4, "C")},
         "break until 09:50 next B bs Aufsicht"},
        {"the earliest next wins", "09:40", {at(5, "C"), at(3, "B"), at(3, "D")}, "break until 09:50 next B bs -"},
        {"only cancelled lessons later",
         "09:40",
         {cancelled(at(3, "B")), cancelled(at(5, "C"))},
         "break until 09:50 next - bs -"},
        {"a break on a day without lessons", "09:40", {}, "break until 09:50 next - bs -"},
        {"a supervision of another break", "09:40", {supervision(4)}, "break until 09:50 next - bs -"},
        {"periods 9 and 10 are never current", "10:00", {at(9, "Z", 2)}, "none"},
        {"nor next", "09:40", {at(9, "Z", 2)}, "break until 09:50 next - bs -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(deriveCurrentSlot(c.lessons, weekTime(c.time), slots)), c.expected);
    }
}

TEST(CurrentSlot, ALessonSpansFromItsFirstSlotToItsLastAndNeedsBoth)
{
    const DaySlots slots = DaySlots::of(*test::schoolDayGrid());
    // Period 2 starts at 08:45 and period 3 ends at 10:35, so the span includes the break between
    // them.
    EXPECT_EQ(spanOf(at(2, "A", 2), slots), std::make_pair(weekTime("08:45"), weekTime("10:35")));
    // The grid has a period 8 but no period 9: the lesson has a start and no end, and no partial
    // span is returned.
    EXPECT_FALSE(spanOf(at(8, "A", 2), slots).has_value());
    EXPECT_FALSE(spanOf(at(0, "A"), slots).has_value());
}

}  // namespace
}  // namespace sorvantik
