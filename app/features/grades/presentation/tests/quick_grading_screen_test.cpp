/*
 * Drives the quick-grading screen model without a window, against a session and a store that the
 * fixture supplies. A test opens a model on a list of pupils, waits until the visit is loaded,
 * then taps the form or types a note and moves on through a continuation. What counts afterwards
 * is the stored entry, the position, the leaving signal and the toast. The entries double can
 * delay, fail or refuse writes, which lets the tests pin down the order of saving and moving.
 * Models go before the session or the data they use is replaced.
 */
#include "app/core/result/write_outcome_feedback.h"
#include "app/features/grades/presentation/tests/quick_grading_fixture.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::QuickGradingTest;
using Screen = QuickGradingScreenModel;

// The two school days the tests store on and switch between; the expected fallback for today is
// the Wednesday after them.
const CalendarDay kMonday = CalendarDay::of(2024, 10, 7);
const CalendarDay kTuesday = CalendarDay::of(2024, 10, 8);

TEST_F(QuickGradingTest, OpeningClampsThePositionAndTakesTheStartDateOrTheMostRecentLessonDay)
{
    struct Case
    {
        const char* name;
        int position;
        std::optional<CalendarDay> start;
        std::optional<CalendarDay> mostRecent;
        bool unbound;
        int expectedPosition;
        CalendarDay expectedDate;
        int expectedLookups;
        std::optional<CalendarDay> expectedCursorDate;
    };
    // With three pupils the valid positions are 0 to 2, so 7 becomes 2 and -3 becomes 0. When
    // neither a start date nor a lesson day is known, the screen shows today but the cursor's date
    // stays empty, so the fallback is not recorded as if it had been chosen.
    const Case cases[] = {
        {"a start date is taken as it is", 1, kMonday, kTuesday, false, 1, kMonday, 0, kMonday},
        {"a position beyond the list is the last pupil", 7, kMonday, std::nullopt, false, 2, kMonday, 0, kMonday},
        {"a negative position is the first", -3, kMonday, std::nullopt, false, 0, kMonday, 0, kMonday},
        {"without a start date the most recent lesson day", 0, std::nullopt, kTuesday, false, 0, kTuesday, 1, kTuesday},
        {"a failing lookup keeps today", 0, std::nullopt, std::nullopt, false, 0, CalendarDay::of(2024, 10, 9), 1,
         std::nullopt},
        {"unbound lesson days keep today", 0, std::nullopt, kTuesday, true, 0, CalendarDay::of(2024, 10, 9), 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The model of the previous row goes first, then its scope; only after that is the session
        // replaced.
        models.clear();
        scope.reset();
        lessonDays->lookups = 0;
        lessonDays->mostRecent = c.mostRecent;
        // The delay keeps the lookup pending long enough for the checks right after opening to see
        // the loading state.
        lessonDays->delayMs = 30;
        session = makeQuickSession();
        // This second session replaces the one just made. Its provider throws as soon as it is
        // read, so no lookup is ever counted and the expected number is 0, unlike the failing
        // lookup, which counts as 1.
        if (c.unbound) {
            std::vector<Override> unbound;
            unbound.push_back(todayProvider.overrideWithValue(today));
            unbound.push_back(lessonDayQueriesProvider.overrideWith([](Ref&) -> std::shared_ptr<ILessonDayQueries> {
                throw StateError(QStringLiteral("lessonDayQueriesProvider ist nicht gebunden"));
            }));
            session = makeSession(nullptr, std::move(unbound));
        }
        // The arguments are kept in a variable because the model reports back through their shared
        // cursor, which is read below.
        const QuickGradingArgs arguments = args(allPupils(), c.position, c.start);
        Screen& model = open(arguments);
        // The clamped position is there at once and is written to the cursor too; only the date
        // may arrive later.
        EXPECT_EQ(model.position(), c.expectedPosition) << c.name;
        EXPECT_EQ(arguments.cursor->studentIndex, c.expectedPosition) << c.name;
        if (!c.start) {
            // While the day is looked up the title shows no date and the form takes no input.
            EXPECT_TRUE(model.dateLoading() || c.unbound) << c.name;
            EXPECT_FALSE(model.form()->enabled() && model.dateLoading()) << c.name;
        }
        ASSERT_TRUE(test::waitUntil([&] { return !model.dateLoading() && model.noteLoaded(); })) << c.name;
        EXPECT_EQ(model.selectedDate(), c.expectedDate) << c.name;
        EXPECT_EQ(lessonDays->lookups, c.expectedLookups) << c.name;
        EXPECT_EQ(arguments.cursor->initialDate, c.expectedCursorDate) << c.name;
        EXPECT_TRUE(model.form()->enabled()) << c.name;
    }
}

TEST_F(QuickGradingTest, TheProgressIsTheDaysCoverageAndTheNameIsThePupilsAtThePosition)
{
    // The stored grade belongs to the first pupil while the screen opens on the second. Position
    // and coverage therefore differ: the text says 2 of 3 while the bar stands at 1 / 3.
    storeOn(pupil, kMonday, 2, std::nullopt);
    Screen& model = open(args(allPupils(), 1));
    waitReady(model);
    // The count comes from the watched entries and may arrive after the visit is ready, hence a
    // wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return model.recordedText() == QStringLiteral("1 erfasst"); }));
    EXPECT_EQ(model.positionText(), QStringLiteral("2 von 3"));
    EXPECT_DOUBLE_EQ(model.progressValue(), 1.0 / 3);
    EXPECT_EQ(model.studentName(), StudentUIModel(studentOf(classA, ben)).displayName());
    EXPECT_TRUE(model.canGoBack());

    // A grade of this pupil counts at once.
    model.form()->tapOption(0);
    ASSERT_TRUE(test::waitUntil([&] { return model.recordedText() == QStringLiteral("2 erfasst"); }));
    EXPECT_DOUBLE_EQ(model.progressValue(), 2.0 / 3);
}

// Saving a visit ends in one of four ways; each continuation runs only after a save that took
// effect, and a failed or refused one keeps the teacher on the pupil with the note typed.
TEST_F(QuickGradingTest, EachContinuationRunsOnlyAfterASaveThatTookEffect)
{
    // Four outcomes are crossed with five continuations, twenty runs in all. Having nothing to
    // write counts as a save that took effect.
    enum class Outcome { ok, failure, readonly, nothing };
    struct Continuation
    {
        const char* name;
        int start;
        Screen::Continuation step;
        int position;
        bool leaves;
        bool allDone;
    };
    // Two rows mark the ends of the list. Next at the last pupil keeps position 2 but leaves and
    // reports that all are done; a swipe back at the first pupil neither moves nor leaves.
    const Continuation continuations[] = {
        {"next", 0, Screen::Next{}, 1, false, false},
        {"previous", 1, Screen::Previous{}, 0, false, false},
        {"leave", 1, Screen::Leave{}, 1, true, false},
        {"next at the last pupil", 2, Screen::Next{}, 2, true, true},
        {"swipe back at the first pupil", 0, Screen::SwipeBack{}, 0, false, false},
    };
    const struct
    {
        const char* name;
        Outcome outcome;
    } outcomes[] = {{"ok", Outcome::ok},
                    {"failure", Outcome::failure},
                    {"read-only", Outcome::readonly},
                    {"nothing to write", Outcome::nothing}};
    for (const auto& o : outcomes) {
        for (const Continuation& c : continuations) {
            const std::string name = std::string(o.name) + " × " + c.name;
            // The runs share one session and store. Old models, toasts and the visited pupil's
            // entry are cleared so that a note stored by an "ok" run cannot pass for the result of
            // a later one.
            models.clear();
            clearToasts();
            const QList<StudentUIModel> students = allPupils();
            const QString visited = students.at(c.start).student().id;
            clearDay(visited, kMonday);
            Screen& model = open(args(students, c.start));
            waitReady(model);
            // Attached before the continuation runs, since a spy counts only the signals emitted
            // after it was made.
            QSignalSpy leaving(&model, &Screen::leaving);
            if (o.outcome != Outcome::nothing) {
                model.setNote(QStringLiteral("Heft vergessen"));
            }
            // The flags are set after the screen is ready and reset once the save has ended, so
            // they touch this one save and not the clearing at the start of the next run.
            entries->failing = o.outcome == Outcome::failure;
            entries->refusing = o.outcome == Outcome::readonly;
            test::waitFor(model.saveAndContinue(c.step));
            entries->failing = false;
            entries->refusing = false;

            const bool tookEffect = o.outcome == Outcome::ok || o.outcome == Outcome::nothing;
            EXPECT_EQ(model.position(), tookEffect ? c.position : c.start) << name;
            EXPECT_EQ(leaving.count(), tookEffect && c.leaves ? 1 : 0) << name;
            // Only "ok" leaves a note behind. For "nothing to write" the entry must stay without
            // one, although the continuation ran.
            EXPECT_EQ(storedOf(visited, kMonday).note(), o.outcome == Outcome::ok
                                                             ? std::optional<QString>(QStringLiteral("Heft vergessen"))
                                                             : std::nullopt)
                << name;
            // The outcome is asked before the end of the list: a failed save at the last pupil
            // shows the failure message and not the one for a finished list.
            std::optional<QString> expectedToast;
            if (o.outcome == Outcome::failure) {
                expectedToast = defaultWriteFailureMessage;
            } else if (o.outcome == Outcome::readonly) {
                expectedToast = readonlyWriteNotice;
            } else if (c.allDone) {
                expectedToast = QStringLiteral("Alle 3 Lernenden bearbeitet.");
            }
            EXPECT_EQ(toast(), expectedToast) << name;
            // After a failed or refused save the model holds the only copy of the typed note, so
            // it must still be there for another try.
            if (!tookEffect) {
                EXPECT_EQ(model.note(), QStringLiteral("Heft vergessen")) << name;
            }
        }
    }
}

TEST_F(QuickGradingTest, TheCursorFollowsPupilAndDaySoAResumedScreenReopensThere)
{
    lessonDays->mostRecent = kMonday;
    // No start date is given, so the cursor begins without a day and takes over Monday once the
    // lookup has answered.
    const QuickGradingArgs arguments = args(allPupils(), 0, std::nullopt);
    Screen& model = open(arguments);
    ASSERT_TRUE(test::waitUntil([&] { return arguments.cursor->initialDate == kMonday; }));
    waitReady(model);
    // The two steps are awaited one after the other, because a step requested while a save is
    // running would be dropped. They end at pupil index 1 on Tuesday.
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    test::waitFor(model.saveAndContinue(Screen::ToDate{kTuesday}));
    EXPECT_EQ(arguments.cursor->studentIndex, 1);
    EXPECT_EQ(arguments.cursor->initialDate, kTuesday);

    // The router rebuilds the arguments around the same cursor.
    models.clear();
    // Taken before the reopening, so that the comparison below counts only what the resumed screen
    // looks up.
    const int lookups = lessonDays->lookups;
    Screen& resumed = open(QuickGradingArgs{schoolClass, allPupils(), arguments.cursor});
    EXPECT_EQ(resumed.position(), 1);
    EXPECT_EQ(resumed.selectedDate(), kTuesday);
    // The cursor already holds a date, so the resumed screen has one from its first moment and
    // asks for no lesson day.
    EXPECT_FALSE(resumed.dateLoading());
    EXPECT_EQ(lessonDays->lookups, lookups);
}

TEST_F(QuickGradingTest, ASecondWeiterDuringASaveIsIgnored)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    model.setNote(QStringLiteral("müde"));
    // The slow write keeps the first save running while the two further calls arrive.
    entries->delays = {150};
    model.next();
    // Shows that the save has really begun; otherwise the next two calls would not test anything.
    EXPECT_TRUE(model.running());
    model.next();
    model.next();
    ASSERT_TRUE(test::waitUntil([&] { return !model.running(); }));
    // Three calls, one step: position 1 and a single write. Had the calls been queued, the screen
    // would have run on past the second pupil.
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(entries->started, 1);
    EXPECT_EQ(storedOf(pupil, kMonday).note(), QStringLiteral("müde"));
}

TEST_F(QuickGradingTest, ADateChangeSavesTheVisitFirstAndTheNewDayShowsItsOwnEntries)
{
    // Tuesday starts with a note and no value, so a pick carried over from Monday would show up as
    // a value there.
    storeOn(pupil, kTuesday, std::nullopt, QStringLiteral("Dienstag"));
    Screen& model = open(args(allPupils()));
    waitReady(model);
    const QSignalSpy leaving(&model, &Screen::leaving);

    // A pick, then another day: the pick stays on Monday, Tuesday shows its own note and no value.
    model.form()->tapOption(2);
    // Option index 2 stands for grade 3. The grade must end up on Monday, so the save has to use
    // the day before the change and not the one just chosen.
    test::waitFor(model.saveAndContinue(Screen::ToDate{kTuesday}));
    EXPECT_EQ(model.selectedDate(), kTuesday);
    waitReady(model);
    EXPECT_EQ(model.note(), QStringLiteral("Dienstag"));
    EXPECT_EQ(model.form()->selectedIndex(), -1);
    EXPECT_EQ(storedOf(pupil, kMonday).value(), Decimal(3));
    // "Weiter" writes nothing to the new day.
    const int written = entries->started;
    // At the first pupil there is nothing to go back to, so the position stays and Next then
    // reaches the second pupil. The Previous further down returns to the first, where the Tuesday
    // note is edited.
    test::waitFor(model.saveAndContinue(Screen::Previous{}));
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    EXPECT_EQ(entries->started, written);
    // The entry still has no value: visiting a day with a note alone must not turn it into a
    // graded one.
    EXPECT_FALSE(storedOf(pupil, kTuesday).value());

    // A typed note goes with the change of day.
    test::waitFor(model.saveAndContinue(Screen::Previous{}));
    waitReady(model);
    model.setNote(QStringLiteral("Dienstag, später gekommen"));
    test::waitFor(model.saveAndContinue(Screen::ToDate{kMonday}));
    EXPECT_EQ(storedOf(pupil, kTuesday).note(), QStringLiteral("Dienstag, später gekommen"));
    EXPECT_EQ(model.selectedDate(), kMonday);

    // A failed save keeps the day and what was typed.
    waitReady(model);
    model.setNote(QStringLiteral("unruhig"));
    entries->failing = true;
    // The change of day waits for the save. As that fails, Monday stays selected and the typed
    // text is not replaced by Tuesday's.
    test::waitFor(model.saveAndContinue(Screen::ToDate{kTuesday}));
    entries->failing = false;
    EXPECT_EQ(model.selectedDate(), kMonday);
    EXPECT_EQ(model.note(), QStringLiteral("unruhig"));
    EXPECT_EQ(leaving.count(), 0);
}

TEST_F(QuickGradingTest, PickingTheSelectedGradeAgainClearsIt)
{
    struct Case
    {
        const char* name;
        std::optional<QString> note;
        bool dayKept;
    };
    const Case cases[] = {
        {"without a note the grade is deleted", std::nullopt, false},
        {"with a note the entry keeps the note", QStringLiteral("alt"), true},
    };
    for (const Case& c : cases) {
        models.clear();
        storeOn(pupil, kMonday, 2, c.note);
        Screen& model = open(args(allPupils()));
        waitReady(model);
        // Grade 2 sits at index 1. The tap below clears only an option that is already selected;
        // without the selection it would be a new pick.
        ASSERT_EQ(model.form()->selectedIndex(), 1) << c.name;
        model.form()->tapOption(1);
        settleWrites();
        const DailyEntry day = storedOf(pupil, kMonday);
        EXPECT_FALSE(day.value()) << c.name;
        // The note decides what remains: with "alt" the entry lives on without a value, and with
        // no note nothing of the two is left.
        EXPECT_EQ(day.note(), c.note) << c.name;
    }
}

TEST_F(QuickGradingTest, SwitchingUOnAfterAPickRemovesTheValueAndWeiterWritesNothingMore)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    model.form()->tapOption(2);
    model.form()->tapAbsence(false);
    // Checked before the writes settle: the form drops its selection at once and does not wait for
    // the store.
    EXPECT_EQ(model.form()->selectedIndex(), -1);
    settleWrites();
    // Counted only after the queue is empty, so that a pick or absence still on its way is not
    // taken for a write by the continuation.
    const int written = entries->started;
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    EXPECT_EQ(entries->started, written);
    const DailyEntry day = storedOf(pupil, kMonday);
    EXPECT_EQ(day.absence(), AbsenceRegistry::unexcused());
    EXPECT_FALSE(day.value());
}

TEST_F(QuickGradingTest, OneTapOnLateRemovesTheLatenessWithoutAQuestion)
{
    // The lateness is put in place through the real repository before the screen opens, so the
    // model finds it as stored data.
    sorvantik::test::waitFor(real->mutate(pupil, kMonday, [](const DailyEntry& entry) {
        return entry.withAbsence(AbsenceRegistry::late(), true, 10.0).first;
    }));
    Screen& model = open(args(allPupils()));
    waitReady(model);
    // Model and form must both show the lateness first. The tap switches between on and off, so
    // one made too early would not mean removal.
    ASSERT_TRUE(test::waitUntil([&] { return model.late() && model.form()->lateOn(); }));
    model.form()->tapLate();
    settleWrites();
    EXPECT_FALSE(storedOf(pupil, kMonday).absence());
    // The model follows the stored entry with a delay, so its state is awaited even after the
    // writes have settled.
    ASSERT_TRUE(test::waitUntil([&] { return !model.late(); }));
}

TEST_F(QuickGradingTest, WithOnePupilSpeichernSavesAndReturnsWithoutAMessageAndNothingMoves)
{
    Screen& model = open(args(pupils({ben})));
    waitReady(model);
    EXPECT_TRUE(model.single());
    const QSignalSpy leaving(&model, &Screen::leaving);
    // With one pupil there is nowhere to move, so Next does not count as reaching the end of the
    // list: no leaving and no message. The swipes at 1000 are well above the speed that moves
    // between pupils.
    model.next();
    model.swiped(-1000);
    model.swiped(1000);
    settleWrites();
    EXPECT_EQ(leaving.count(), 0);

    model.setNote(QStringLiteral("allein"));
    // Leaving is the one way out here, and it still saves the note first.
    test::waitFor(model.saveAndContinue(Screen::Leave{}));
    EXPECT_EQ(leaving.count(), 1);
    EXPECT_EQ(storedOf(ben, kMonday).note(), QStringLiteral("allein"));
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(QuickGradingTest, OnlyAFastSwipeMovesAndTheLeftArrowStaysAtTheFirstPupil)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    model.previous();
    // The bound lies at about 300 in either direction: 299 does nothing and 301 moves. Negative
    // speed goes to the next pupil, positive speed to the previous one.
    model.swiped(-299);
    model.swiped(299);
    settleWrites();
    ASSERT_TRUE(test::waitUntil([&] { return !model.running(); }));
    EXPECT_EQ(model.position(), 0);
    model.swiped(-301);
    ASSERT_TRUE(test::waitUntil([&] { return model.position() == 1; }));
    // The position changes before the step is quite over; a swipe made while it is running would
    // be ignored.
    ASSERT_TRUE(test::waitUntil([&] { return !model.running(); }));
    model.swiped(301);
    ASSERT_TRUE(test::waitUntil([&] { return model.position() == 0; }));
}

// The mended faults, over the real database with a slowed repository.

TEST_F(QuickGradingTest, PicksTwoAndThreeThenUMadeAtOnceEndWithUAndNoValue)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    // The first write is the slowest. If the writes ran side by side they would finish in the
    // reverse order, and the pick of 2 could land last, beside or over the absence. The expected
    // end state holds only when they run in the order of the taps.
    entries->delays = {150, 20, 0};
    model.form()->tapOption(1);
    model.form()->tapOption(2);
    model.form()->tapAbsence(false);
    settleWrites();
    // The two picks, the clearing the form reports as U goes on, and U.
    EXPECT_EQ(entries->started, 4);
    const DailyEntry day = storedOf(pupil, kMonday);
    EXPECT_EQ(day.absence(), AbsenceRegistry::unexcused());
    EXPECT_FALSE(day.value());
    // The store is right before the watched entry has reached the model, so the display is awaited
    // separately.
    ASSERT_TRUE(test::waitUntil([&] { return model.absent() && !model.busy(); }));
    EXPECT_TRUE(model.form()->unexcusedOn());
}

TEST_F(QuickGradingTest, APickThenLeavingAtOnceStoresTheValue)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    const QSignalSpy leaving(&model, &Screen::leaving);
    entries->delays = {150};
    model.form()->tapOption(3);
    // Called while the pick still has its 150 ms to go. Leaving may be announced once only, and
    // the pick of option index 3 must arrive as grade 4.
    model.leave();
    ASSERT_TRUE(test::waitUntil([&] { return leaving.count() == 1; }));
    settleWrites();
    EXPECT_EQ(storedOf(pupil, kMonday).value(), Decimal(4));
}

TEST_F(QuickGradingTest, WritesStillQueuedWhenTheScreenClosesFinish)
{
    Screen& model = open(args(allPupils()));
    waitReady(model);
    entries->delays = {150, 0};
    model.form()->tapOption(0);
    model.form()->tapMarker(true);
    // Closes the screen while the first write is delayed and the second still waits behind it.
    // Both must finish without the model, so the queue may not depend on its lifetime.
    models.clear();
    settleWrites();
    const DailyEntry day = storedOf(pupil, kMonday);
    EXPECT_EQ(day.value(), Decimal(1));
    EXPECT_TRUE(day.hasMarker(StudentEventRegistry::materialMissing()));
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(QuickGradingTest, AStoredNoteSurvivesAPickRightAfterOpening)
{
    storeOn(pupil, kMonday, 2, QStringLiteral("alt"));
    Screen& model = open(args(allPupils()));
    // Until the note has come from the delivered grades the form takes no pick.
    if (!model.noteLoaded()) {
        EXPECT_FALSE(model.form()->enabled());
        // This tap must have no effect. Taken before the stored note is known, a pick could be
        // saved without "alt".
        model.form()->tapOption(4);
    }
    waitReady(model);
    EXPECT_EQ(model.note(), QStringLiteral("alt"));
    // The pick changes the value from 2 to 3 and has to carry the loaded note along.
    model.form()->tapOption(2);
    settleWrites();
    const DailyEntry day = storedOf(pupil, kMonday);
    EXPECT_EQ(day.value(), Decimal(3));
    EXPECT_EQ(day.note(), QStringLiteral("alt"));
}

// The watched grades lag behind the screen's own writes (held here until the test lets them
// go): a note typed without a grade must come back when the visit starts again, or the next pick
// stores the grade without it and a plain "Weiter" deletes it.
TEST_F(QuickGradingTest, ATypedNoteSurvivesTheSameDayChosenAgainAndWeiterThenZurueck)
{
    // The controller replays its last list to a new listener, so a model opened after the delivery
    // still receives it.
    StreamController<QList<GradeUIModel>> held(StreamController<QList<GradeUIModel>>::ReplayLast);
    std::vector<Override> lagging;
    lagging.push_back(gradesForClassProvider(classA).overrideWith([&held](Ref&) { return held.stream(); }));
    session = makeQuickSession(nullptr, std::move(lagging));
    // This empty list is the only delivery of the whole test. It lets the note count as loaded,
    // and from then on the watch keeps claiming that there are no grades.
    held.add({});
    Screen& model = open(args(allPupils()));
    waitReady(model);
    model.setNote(QStringLiteral("Referat vorbereitet"));

    // The day already selected, chosen again: nothing is written and the note stays.
    const int written = entries->started;
    test::waitFor(model.saveAndContinue(Screen::ToDate{kMonday}));
    settleWrites();
    EXPECT_EQ(entries->started, written);
    EXPECT_EQ(model.note(), QStringLiteral("Referat vorbereitet"));
    EXPECT_TRUE(model.form()->enabled());

    // "Weiter" stores the note alone; "Zurück" at once finds it although the watch has not moved.
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    test::waitFor(model.saveAndContinue(Screen::Previous{}));
    waitReady(model);
    EXPECT_EQ(model.note(), QStringLiteral("Referat vorbereitet"));
    // The pick is made on the reopened visit. It keeps the note only if that visit started from
    // the screen's own last write and not from the empty list.
    model.form()->tapOption(2);
    settleWrites();
    EXPECT_EQ(storedOf(pupil, kMonday).value(), Decimal(3));
    EXPECT_EQ(storedOf(pupil, kMonday).note(), QStringLiteral("Referat vorbereitet"));

    // A plain "Weiter" and "Zurück" keep grade and note, still without a delivery.
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    test::waitFor(model.saveAndContinue(Screen::Previous{}));
    waitReady(model);
    // This visit changes nothing. Compared with the empty list, its note would look new and its
    // value missing; compared with the last write, there is nothing to save.
    test::waitFor(model.saveAndContinue(Screen::Next{}));
    settleWrites();
    EXPECT_EQ(storedOf(pupil, kMonday).value(), Decimal(3));
    EXPECT_EQ(storedOf(pupil, kMonday).note(), QStringLiteral("Referat vorbereitet"));
}

TEST_F(QuickGradingTest, HidingTheAppWritesTheTypedNoteAndTheScreenStays)
{
    Screen& model = open(args(allPupils(), 1));
    waitReady(model);
    model.setNote(QStringLiteral("Heft"));
    // Hiding triggers the save alone, without a continuation: the position and the typed text
    // stay, so the teacher can go on after returning.
    lifecycle->set(AppLifecycleState::hidden);
    settleWrites();
    EXPECT_EQ(storedOf(ben, kMonday).note(), QStringLiteral("Heft"));
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(model.note(), QStringLiteral("Heft"));
}

TEST_F(QuickGradingTest, InReadOnlyModeTheFormTakesNoInputAndLeavingStillWorks)
{
    // Set before the session is made anew, so that the screen opens in read-only mode from the
    // start.
    readonly = true;
    session = makeQuickSession();
    Screen& model = open(args(allPupils()));
    // The form never becomes enabled in this mode, so the wait is for the note only.
    ASSERT_TRUE(test::waitUntil([&] { return model.noteLoaded(); }));
    EXPECT_FALSE(model.form()->enabled());
    const QSignalSpy leaving(&model, &Screen::leaving);
    test::waitFor(model.saveAndContinue(Screen::Leave{}));
    EXPECT_EQ(leaving.count(), 1);
    // With nothing changed no write is even attempted, and so the read-only refusal cannot hold
    // the teacher on the screen.
    EXPECT_EQ(entries->started, 0);
}

}  // namespace
}  // namespace sorvantik
