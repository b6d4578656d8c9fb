/*
 * Follows the move dialog from the choice of weekday and period to the stored series, first
 * through the plain period functions and then through the real dialog on the shared fixture.
 * Choosing a weekday clamps the period at once and starts a new check of the lengths, which
 * arrives asynchronously, so tests about lengths wait for `ready`. A length that no longer fits is
 * corrected only when `frames->endFrame()` runs. Saving goes through `submit`, whose result shows
 * whether the dialog has closed.
 */
#include "app/features/timetable/presentation/dialogs/move_series_dialog.h"

#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A day whose grid has `periods` periods from 08:00 (none: a grid whose only row is dropped).
DaySlots slotsOf(int periods)
{
    if (periods == 0) {
        return DaySlots::of({TimegridUnitEntity{1, ClockTime::of(8, 0), ClockTime::of(8, 0), Instant()}});
    }
    std::vector<TimegridUnitEntity> units;
    for (int p = 1; p <= periods; ++p) {
        // Period 1 runs from 480 to 525 minutes, 08:00 to 08:45, and period 2 from 530 to 575,
        // 08:50 to 09:35.
        units.push_back(TimegridUnitEntity{p, ClockTime::fromMinutes(480 + 50 * (p - 1)),
                                           ClockTime::fromMinutes(525 + 50 * (p - 1)), Instant()});
    }
    return DaySlots::of(units);
}

ScheduleEntity lessonOn(int weekday, int period)
{
    ScheduleEntity lesson;
    lesson.id = QStringLiteral("s1");
    lesson.classId = QStringLiteral("c1");
    lesson.dayOfWeek = weekday;
    lesson.period = period;
    return lesson;
}

TEST(MoveSeriesPlaceTest, TheOwnWeekdayKeepsTheOwnPeriodAndAnotherClampsToItsLast)
{
    struct Case
    {
        const char* name;
        int weekday;
        int periods;
        int period;
        QList<int> options;
        int clamped;
    };
    // The lesson sits on Monday in period 6.
    const QList<Case> cases{
        {"a shorter weekday", 2, 4, 6, {1, 2, 3, 4}, 4},
        {"a longer weekday", 3, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8}, 6},
        {"the own weekday after the grid shrank", 1, 4, 6, {1, 2, 3, 4, 6}, 6},
        {"the own weekday, another period beyond it", 1, 4, 5, {1, 2, 3, 4, 6}, 6},
        {"a day without periods", 4, 0, 6, {}, 6},
    };
    const ScheduleEntity lesson = lessonOn(1, 6);
    for (const Case& c : cases) {
        // On its own weekday the lesson's period 6 is offered even when the grid ends at 4, so
        // opening the dialog does not move it. A wanted period that is not offered becomes the
        // last option: 5 turns into 6 there, and 6 into 4 on the shorter weekday. With no options
        // the period stays as it was.
        const QList<int> options = movePeriodOptions(c.weekday, DayPeriods::of(slotsOf(c.periods), 0), lesson);
        EXPECT_EQ(options, c.options) << c.name;
        EXPECT_EQ(clampedPeriod(c.period, options), c.clamped) << c.name;
    }
}

class MoveSeriesDialogTest : public test::TimetableDialogsTest
{
protected:
    std::unique_ptr<MoveSeriesDialog> open(const ScheduleEntity& lesson, PeriodsFor periods = {})
    {
        // An empty function means the usual day of 8 periods. The slots passed below have 8
        // periods in either case.
        if (!periods) {
            periods = [](int) { return DayPeriods::of(slotsOf(8), 0); };
        }
        return std::make_unique<MoveSeriesDialog>(
            seventh, std::move(periods), lesson, [](int) { return slotsOf(8); }, *container, nullptr);
    }
    bool ready(const MoveSeriesDialog& dialog)
    {
        // Waits for the lengths only; it ends no frame, so a correction can still be pending
        // afterwards.
        return test::waitUntil([&] { return dialog.spanField()->state() == LessonSpanFieldModel::State::Ready; });
    }
};

// A single lesson moved to another weekday is stored on that weekday of its own week: its options
// are computed there, not on its old day where it never occurs.
TEST_F(MoveSeriesDialogTest, ASingleLessonMovedToABusyWeekdayFindsItsStartPeriodBlocked)
{
    addLesson(3, 3, 1, d("2025-09-03"), weekly());
    const ScheduleEntity single = addLesson(1, 3, 1, d("2025-10-06"), ScheduleRecurrence::defaults());
    ASSERT_TRUE(single.isSingleLesson());
    auto dialog = open(single);
    ASSERT_TRUE(ready(*dialog));
    EXPECT_EQ(dialog->duration(), 1);
    // The index counts from 0 while stored weekdays count from 1: index 2 is Wednesday, weekday 3,
    // where the weekly lesson already takes period 3.
    dialog->chooseWeekday(2);
    EXPECT_EQ(dialog->spanQuery().validity, DaySpan(d("2025-10-08"), d("2025-10-08")));
    ASSERT_TRUE(ready(*dialog));
    EXPECT_EQ(dialog->spanField()->reason(), QStringLiteral("In der 3. Stunde hat die 7a schon Unterricht."));
    // Corrected once the frame is drawn: no length fits, so nothing can be saved.
    EXPECT_EQ(dialog->duration(), 1);
    frames->endFrame();
    EXPECT_EQ(dialog->duration(), std::nullopt);
    EXPECT_FALSE(dialog->canSave());
    // Reporting that no length fits must not schedule another correction, or the field would keep
    // asking for frames.
    EXPECT_EQ(frames->pending(), 0);
}

TEST_F(MoveSeriesDialogTest, TheOwnLengthStaysAtTheOwnPlaceAndElsewhereGivesWayToTheLongestThatFits)
{
    // A triple lesson on Monday 2–4; Tuesday has a lesson of the class in period 4.
    addLesson(2, 4, 1, d("2025-09-02"), weekly());
    const ScheduleEntity triple = addLesson(1, 2, 3, d("2025-09-01"), weekly());
    auto dialog = open(triple);
    ASSERT_TRUE(ready(*dialog));
    EXPECT_TRUE(dialog->atOwnPlace());
    EXPECT_EQ(dialog->spanField()->choice().selectedSegment, 3);
    frames->endFrame();
    EXPECT_EQ(dialog->duration(), 3);

    // Attached after the first frame, so it counts only the changes caused by the move. From
    // period 2 on Tuesday, length 2 covers 2 and 3, and length 3 would hit period 4.
    QSignalSpy durations(dialog.get(), &MoveSeriesDialog::durationChanged);
    dialog->chooseWeekday(1);
    ASSERT_TRUE(ready(*dialog));
    EXPECT_EQ(dialog->spanField()->reason(),
              QStringLiteral("Länger geht hier nicht: Ab der 4. Stunde hat die 7a schon Unterricht."));
    frames->endFrame();
    EXPECT_EQ(dialog->duration(), 2);
    EXPECT_EQ(durations.count(), 1);
    // A second frame must change nothing: the corrected length fits.
    frames->endFrame();
    EXPECT_EQ(durations.count(), 1);

    // Back home the own period and length are offered again.
    dialog->chooseWeekday(0);
    ASSERT_TRUE(ready(*dialog));
    EXPECT_TRUE(dialog->atOwnPlace());
    // Index 2 is the chip for 3 periods. It is enabled because the lesson's own periods 2 to 4 do
    // not count as a collision with itself.
    EXPECT_TRUE(dialog->spanField()->choice().segments[2].enabled);
}

TEST_F(MoveSeriesDialogTest, AWeekdayWithFewerPeriodsMovesThePeriodToItsLast)
{
    const ScheduleEntity lesson = addLesson(1, 7, 1, d("2025-09-01"), weekly());
    auto dialog = open(lesson, [](int weekday) { return DayPeriods::of(slotsOf(weekday == 2 ? 5 : 8), 0); });
    EXPECT_EQ(dialog->periodEntries().size(), 8);
    dialog->chooseWeekday(1);
    EXPECT_EQ(dialog->period(), 5);
    EXPECT_EQ(dialog->periodKey(), QStringLiteral("period-2"));
    EXPECT_EQ(dialog->periodEntries(), (QStringList{"1. Stunde", "2. Stunde", "3. Stunde", "4. Stunde", "5. Stunde"}));
    EXPECT_EQ(dialog->periodIndex(), 4);
    // Period 9 is not offered on Tuesday, so the choice falls back to the last period, 5.
    dialog->choosePeriod(9);
    EXPECT_EQ(dialog->period(), 5);
}

TEST_F(MoveSeriesDialogTest, SavingMovesTheSeriesAndACollisionKeepsTheDialogWithItsToast)
{
    addLesson(2, 3, 1, d("2025-09-02"), weekly());
    const ScheduleEntity lesson = addLesson(1, 3, 1, d("2025-09-01"), weekly());
    auto dialog = open(lesson);
    const auto shownFrame = frame();
    dialog->chooseWeekday(1);
    // No frame is ended in this test, so no correction can take the length away before `submit`,
    // and the collision is met while saving.
    dialog->setDuration(1);
    test::waitFor(dialog->submit(shownFrame.get()));
    EXPECT_EQ(toast(), QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse."));
    EXPECT_FALSE(shownFrame->result().has_value());
    dialog->chooseWeekday(3);
    dialog->setDuration(2);
    test::waitFor(dialog->submit(shownFrame.get()));
    EXPECT_TRUE(shownFrame->result().has_value());
    const ScheduleEntity moved = lessonAt(4, 3);
    // The same id shows that the stored series was moved rather than replaced by a new one.
    EXPECT_EQ(moved.id, lesson.id);
    EXPECT_EQ(moved.duration, 2);
}

TEST_F(MoveSeriesDialogTest, KeysDriveTheDialogAndEscapeGivesTheFocusBackToThePage)
{
    showPage();
    const ScheduleEntity lesson = addLesson(1, 3, 1, d("2025-09-01"), weekly());
    // The title must show this markup as typed, hence the check for plain text below.
    seventh.name = QStringLiteral("<b>x</b>");
    MoveSeriesDialog::show(
        seventh, page(), [](int) { return DayPeriods::of(slotsOf(8), 0); }, *container, lesson,
        [](int) { return slotsOf(8); });
    ASSERT_NE(shown("moveWeekday"), nullptr);
    ASSERT_TRUE(titleShown(QStringLiteral("Serie verschieben (<b>x</b>)")));
    EXPECT_EQ(find("dialogTitle")->property("textFormat").toInt(), int(Qt::PlainText));
    ASSERT_TRUE(tabTo("moveWeekday"));
    key(Qt::Key_Down);
    EXPECT_EQ(find("moveWeekday")->property("currentIndex"), 1);
    // The chips appear only after the lengths for the new weekday have been loaded, so tabbing to
    // them earlier could miss them.
    ASSERT_TRUE(test::waitUntil(
        [&] { return find("lesson-span-segments") != nullptr && find("lesson-span-segments")->isVisible(); }));
    ASSERT_TRUE(tabTo("choiceChip"));
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* line = find("lesson-span-folge");
        return line != nullptr && line->property("text").toString().startsWith(QStringLiteral("Doppelstunde"));
    }));
    // By now the dialog holds Tuesday and a double lesson, so Escape has real changes to discard.
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(escapeReachesPage());
    // Nothing was moved.
    EXPECT_EQ(lessonAt(1, 3).duration, 1);
}

}  // namespace
}  // namespace sorvantik
