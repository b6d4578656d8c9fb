/*
 * Checks the lesson menu at three levels: the list of entries, the notice a write command leaves,
 * and the open dialog worked by keyboard and click. The entry tests fill a ScheduleMenuInputs by
 * hand and compare titles, order and merge targets, so they need no window. The busy test puts a
 * slow store under the commands to make two of them overlap. The dialog tests first store a
 * lesson, hand that same lesson to the menu, choose an entry by its title and then wait until the
 * visible dialog or the stored lessons show the result.
 */
#include "app/features/timetable/presentation/dialogs/schedule_action_menu.h"
#include "app/features/timetable/presentation/dialogs/schedule_menu_entries.h"
#include "packages/class_register/classes/class_naming.h"
#include "app/features/timetable/presentation/dialogs/schedule_write_feedback.h"

#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"
#include "packages/timetable/timetable_service.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Class and weekday are the same for every lesson built here and unset fields keep their defaults,
// so two lessons differ only in id, period and duration. A test that needs neighbours that do not
// match changes one more field afterwards.
ScheduleEntity lesson(const char* id, int period, int duration)
{
    ScheduleEntity s;
    s.id = QString::fromLatin1(id);
    s.classId = QStringLiteral("c1");
    s.dayOfWeek = 1;
    s.period = period;
    s.duration = duration;
    return s;
}

QStringList titles(const QList<ScheduleMenuEntry>& entries)
{
    QStringList result;
    for (const ScheduleMenuEntry& entry : entries) {
        result.append(entry.title);
    }
    return result;
}

// The period is passed on its own and not taken from the raw schedule: one case below keeps period
// 3 while its lesson sits in period 4, and the merge entries still follow the lesson. Without a
// raw schedule the editing entries (move, merge, split, remove) do not appear.
ScheduleMenuInputs menuFor(std::optional<ScheduleEntity> raw, QList<ScheduleEntity> rows = {}, int period = 3)
{
    ScheduleMenuInputs inputs;
    inputs.period = period;
    // A day built from no slots still lets period 3 be picked but not period 9, which the
    // unselectable case relies on.
    inputs.periodsOfDay = DayPeriods::of(DaySlots::of({}), 0);
    inputs.rawSchedule = std::move(raw);
    inputs.rowsOfDay = std::move(rows);
    return inputs;
}

TEST(ScheduleMenuEntriesTest, EachEntryUnderItsCondition)
{
    const QStringList navigation{"Schnellbewerten", "Sitzplan öffnen", "Notenmatrix öffnen"};
    struct Case
    {
        const char* name;
        ScheduleMenuInputs inputs;
        QStringList titles;
    };
    ScheduleMenuInputs unselectable = menuFor(std::nullopt, {}, 9);
    ScheduleMenuInputs unregistered = menuFor(std::nullopt);
    // Only these two flags are switched off, so the entry for the grade matrix must stay. The
    // other cases leave them alone and expect all three navigation entries.
    unregistered.quickGradingPage = false;
    unregistered.seatingPlanPage = false;
    const ScheduleEntity single = lesson("s", 3, 1);
    const ScheduleEntity other = lesson("o", 4, 1);
    ScheduleEntity elsewhere = lesson("e", 4, 1);
    // This lesson directly follows the single one (3 + 1 = 4) with the same class and day. The
    // different week interval alone must keep the merge entry away.
    elsewhere.intervalWeeks = 2;
    // In the last case the lesson fills period 4, the one before it covers 2 and 3 (2 + 2 = 4) and
    // the one after starts at 5, so both touch it. The merge with the later neighbour is listed
    // before the merge with the earlier one.
    const QList<Case> cases{
        {"an imported lesson", menuFor(std::nullopt), navigation + QStringList{"Weitere Stunde anlegen"}},
        {"an unselectable period", unselectable, navigation},
        {"pages that are not registered", unregistered, {"Notenmatrix öffnen", "Weitere Stunde anlegen"}},
        {"no matching neighbour", menuFor(single, {single, elsewhere}),
         navigation + QStringList{"Weitere Stunde anlegen", "Serie verschieben…", "Stunde entfernen…"}},
        {"neighbours on both sides", menuFor(other, {lesson("p", 2, 2), other, lesson("n", 5, 1)}),
         navigation
             + QStringList{"Weitere Stunde anlegen", "Serie verschieben…", "Mit der 5. Stunde zusammenfassen",
                           "Mit der 2.–3. Stunde zusammenfassen", "Stunde entfernen…"}},
    };
    for (const Case& c : cases) {
        // Comparing whole lists checks the order as well as the presence of each title.
        EXPECT_EQ(titles(scheduleMenuEntries(c.inputs)), c.titles) << c.name;
    }
    EXPECT_EQ(scheduleMenuTitle(QStringLiteral("7a"), 3), QStringLiteral("7a\n(3. Stunde)"));
    // Three classes "5a" are told apart by their subject.
    EXPECT_EQ(scheduleMenuTitle(classTitle(QStringLiteral("5a"), QStringLiteral("Mathe")), 1),
              QStringLiteral("5a Mathe\n(1. Stunde)"));
}

TEST(ScheduleMenuEntriesTest, ADoubleBeforePeriodFiveMergesAndSplits)
{
    const ScheduleEntity doubled = lesson("d", 3, 2);
    const ScheduleEntity fifth = lesson("f", 5, 1);
    // The double covers periods 3 and 4, so 3 + 2 = 5 is where its neighbour starts. The rows are
    // given with the later lesson first, so finding the neighbour must not depend on their order.
    const QList<ScheduleMenuEntry> entries = scheduleMenuEntries(menuFor(doubled, {fifth, doubled}));
    // Three navigation entries, add, move, merge, split and remove make eight. The test stops here
    // on another count, because the checks below go by index.
    ASSERT_EQ(entries.size(), 8);
    EXPECT_TRUE(entries[4].dividerBefore);
    EXPECT_EQ(entries[5].title, QStringLiteral("Mit der 5. Stunde zusammenfassen"));
    EXPECT_EQ(entries[5].subtitle, QStringLiteral("Eine Einheit von der 3. bis zur 5. Stunde"));
    // The target is the earlier of the two lessons, the one that grows to cover periods 3 to 5.
    EXPECT_EQ(entries[5].target, doubled);
    EXPECT_EQ(entries[6].title, QStringLiteral("In Einzelstunden teilen"));
    EXPECT_EQ(entries[6].subtitle, QStringLiteral("2 Einzelstunden statt einer Einheit"));
    EXPECT_EQ(entries[7].action, ScheduleMenuAction::remove);
    EXPECT_TRUE(entries[7].destructive);

    // From the later lesson the earlier one absorbs it.
    const QList<ScheduleMenuEntry> fromFifth = scheduleMenuEntries(menuFor(fifth, {doubled, fifth}, 5));
    EXPECT_EQ(fromFifth[5].title, QStringLiteral("Mit der 3.–4. Stunde zusammenfassen"));
    EXPECT_EQ(fromFifth[5].target, doubled);
}

// A schedule store whose every change takes a while, so a second command finds the first running.
class SlowSchedules final : public IScheduleRepository
{
public:
    Stream<QList<ScheduleEntity>> watchSchedulesForDateRange(DaySpan, QString) override { return {}; }
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString) override { co_return QList<ScheduleEntity>{}; }
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString) override { return {}; }
    // Both merging and splitting reach the store through this one call, so its counter shows how
    // many commands got that far.
    QCoro::Task<void> changeClassSchedules(QString, ScheduleDecision) override
    {
        // Counted before the wait, so a command shows up as soon as it starts and one that was
        // turned away never does.
        ++changes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    }
    int changes = 0;
};

TEST(ScheduleWriteFeedbackTest, ACommandStartedWhileAnotherRunsSaysSo)
{
    // The toast controller is shared by the whole process, so a message left by another test is
    // cleared first.
    ToastController::instance().dismiss();
    auto schedules = std::make_shared<SlowSchedules>();
    // The service gets only the schedule store, so this test holds as long as a merge or split
    // needs neither of the other two dependencies.
    auto commands =
        std::make_shared<TimetableCommands>(std::make_shared<TimetableService>(schedules, nullptr, nullptr));
    QObject screen;
    // A QCoro task starts running when it is called, so the first command is already waiting in
    // the store when the second one is issued.
    auto first = reportScheduleWrite(&screen, commands->mergeWithNext(lesson("a", 3, 1)));
    auto second = reportScheduleWrite(&screen, commands->splitIntoSingles(lesson("b", 5, 2)));
    // The refused command is awaited first: its message has to be read while the slow one is still
    // running and cannot yet have reported its own result.
    test::waitFor(std::move(second));
    EXPECT_EQ(ToastController::instance().current()->message, scheduleBusyText);
    test::waitFor(std::move(first));
    EXPECT_EQ(schedules->changes, 1);
    ToastController::instance().dismiss();
}

class ScheduleActionMenuTest : public test::TimetableDialogsTest
{
protected:
    // The lesson is both the raw schedule and the only row of its day, so menus opened here offer
    // no merge. The occurrence date also serves as the tapped date.
    void openMenu(const ScheduleEntity& stored, CalendarDay occurrence)
    {
        ScheduleActionMenu::Inputs inputs;
        inputs.schoolClass = seventh;
        inputs.classes = {seventh};
        inputs.day = stored.dayOfWeek;
        inputs.occurrenceDate = occurrence;
        inputs.periodsFor = [](int) { return DayPeriods::of(DaySlots::of({}), 0); };
        inputs.rawSchedule = stored;
        // Captures a copy, because the menu can call this after openMenu has returned and the
        // reference has ended.
        inputs.rowsFor = [stored](int) { return QList<ScheduleEntity>{stored}; };
        inputs.tappedDate = occurrence;
        inputs.slotsFor = [](int) { return DaySlots::of({}); };
        inputs.period = stored.period;
        ScheduleActionMenu::show(page(), *container, inputs);
    }
    // Tabs to the entry with that title and presses Enter.
    bool chooseEntry(const QString& title)
    {
        if (!tabTo("menuEntry", title)) {
            return false;
        }
        key(Qt::Key_Return);
        return true;
    }
};

TEST_F(ScheduleActionMenuTest, ASeriesOffersThreeChoicesAndEscapeReturnsToThePage)
{
    showPage();
    // The markup in the name must appear in the title as plain characters. It is set before
    // openMenu, which copies the class into the inputs.
    seventh.name = QStringLiteral("<b>x</b>");
    // The series starts on Monday 1 September; 6 October is 35 days or five weeks later, so it is
    // one of its weekly dates.
    const ScheduleEntity series = addLesson(1, 3, 1, d("2025-09-01"), weekly());
    openMenu(series, d("2025-10-06"));
    ASSERT_NE(shown("scheduleActionMenu"), nullptr);
    EXPECT_TRUE(titleShown(QStringLiteral("<b>x</b>\n(3. Stunde)")));
    ASSERT_TRUE(chooseEntry(QStringLiteral("Stunde entfernen…")));
    ASSERT_NE(shown("seriesDeleteChoices"), nullptr);
    EXPECT_TRUE(titleShown(QStringLiteral("Serie löschen")));
    // The choices use the same item name as the entries of the first menu, so that menu must be
    // gone or hidden before the names are collected.
    ASSERT_TRUE(test::waitUntil(
        [&] { return find("scheduleActionMenu") == nullptr || !find("scheduleActionMenu")->isVisible(); }));
    QStringList choices;
    for (QQuickItem* entry : allNamed("menuEntry")) {
        choices.append(entry->property("text").toString());
    }
    EXPECT_EQ(choices, (QStringList{"Nur diesen Termin (6.10.2025)", "Diesen und alle künftigen Termine",
                                    "Ganze Serie löschen"}));
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(escapeReachesPage());
    // Leaving by Escape after choosing removal must still keep the series.
    EXPECT_EQ(storedLessons().size(), 1);
}

TEST_F(ScheduleActionMenuTest, ASingleDateIsDeletedAfterOneConfirmation)
{
    showPage();
    // Without weekly repetition there is only one date, so a plain confirmation takes the place of
    // the three series choices.
    const ScheduleEntity single = addLesson(1, 3, 1, d("2025-10-06"), ScheduleRecurrence::defaults());
    openMenu(single, d("2025-10-06"));
    ASSERT_NE(shown("scheduleActionMenu"), nullptr);
    ASSERT_TRUE(chooseEntry(QStringLiteral("Stunde entfernen…")));
    ASSERT_NE(shown("dialogConfirm"), nullptr);
    EXPECT_TRUE(titleShown(QStringLiteral("Stunde löschen?")));
    EXPECT_EQ(find("dialogConfirm")->property("text"), QStringLiteral("Stunde löschen"));
    test::click(find("dialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return storedLessons().isEmpty(); }));
    ASSERT_TRUE(dialogGone());
}

TEST_F(ScheduleActionMenuTest, SplittingFromTheMenuStoresSingleLessons)
{
    showPage();
    const ScheduleEntity doubled = addLesson(1, 3, 2, d("2025-09-01"), weekly());
    openMenu(doubled, d("2025-10-06"));
    ASSERT_NE(shown("scheduleActionMenu"), nullptr);
    ASSERT_TRUE(chooseEntry(QStringLiteral("In Einzelstunden teilen")));
    // The double in periods 3 and 4 becomes two rows. The write runs on after the key press, so
    // the count is waited for before period 4 is looked up.
    ASSERT_TRUE(test::waitUntil([&] { return storedLessons().size() == 2; }));
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(lessonAt(1, 4).duration, 1);
}

}  // namespace
}  // namespace sorvantik
