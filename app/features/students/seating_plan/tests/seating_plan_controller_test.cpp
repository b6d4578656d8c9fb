/*
 * Drives the seating plan controller in a test session and compares three things: the state it
 * shows, the ids it holds as unsaved, and what has reached storage. Moving a desk or dragging an
 * element changes the shown state at once and marks the id as unsaved; storage follows on a save
 * or when the plan closes. Failures are provoked per table, and the outbox tells which tables were
 * written. Changes that come back through the watched lists arrive later, so the tests poll for
 * them before checking anything that depends on them.
 */
#include "app/features/students/seating_plan/seating_plan_providers.h"

#include "app/core/settings/settings_repository_impl.h"
#include "app/features/students/seating_plan/tests/seating_session_fixture.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const CalendarDay today = test::seatingToday;

using SeatingPlanControllerTest = test::SeatingSessionTest;

TEST_F(SeatingPlanControllerTest, OpensWithStoredSeatsAndElementsTheDefaultsAndLeavesTheEditModeWithoutWrites)
{
    const QString seated = addStudent(classA, QStringLiteral("Ada"), QStringLiteral("Sitz"), XyPos(200, 300));
    const QString pooled = addStudent(classA, QStringLiteral("Bo"), QStringLiteral("Pool"));
    open(2);
    const SeatingPlanState opened = state();
    EXPECT_EQ(opened.localPositions.value(seated), XyPos(200, 300));
    // The pooled pupil has no stored seat, so its position reads as none.
    EXPECT_FALSE(opened.localPositions.value(pooled).has_value());
    EXPECT_EQ(opened.elementPositions.value(boardId()), XyPos(680, 20));
    EXPECT_EQ(opened.elementShapes.value(deskId()), (ElementShape{QStringLiteral("desk"), false}));
    EXPECT_EQ(opened.boardSide(), WallSide::top);
    EXPECT_EQ(opened.room, SeatingRoom::byPresetCode(QStringLiteral("M")));
    EXPECT_EQ(opened.nameFormat, NameFormat::firstLast);
    EXPECT_EQ(opened.metricToShow, SeatMetric::none);
    EXPECT_EQ(opened.selectedDate, today);
    // Opening alone does not settle the date; the flag stays set until initDate has finished.
    EXPECT_TRUE(opened.isLoadingDate);
    EXPECT_FALSE(opened.isEditMode);

    // Adding the pupils may have left entries, so the outbox is emptied to make the zero below
    // speak for the mode changes alone.
    clearOutbox();
    EXPECT_TRUE(isWriteOk(await(plan()->toggleEditMode())));
    EXPECT_TRUE(state().isEditMode);
    // A selection belongs to the edit mode, so leaving the mode has to drop it, again without a
    // write.
    plan()->selectElement(boardId());
    EXPECT_TRUE(isWriteOk(await(plan()->toggleEditMode())));
    EXPECT_FALSE(state().isEditMode);
    EXPECT_FALSE(state().selectedElementId.has_value());
    EXPECT_EQ(outbox(), 0);
}

// Leaving the edit mode saves the pending seats. If that write fails, the mode still ends and the
// move is kept for a later attempt.
TEST_F(SeatingPlanControllerTest, AFailedSeatWriteStillLeavesTheEditModeAndKeepsTheSeatPending)
{
    const QString pupil = addStudent(classA, QStringLiteral("Ida"), QStringLiteral("Fehl"), XyPos(20, 140));
    open(1);
    await(plan()->toggleEditMode());
    // Both coordinates lie halfway between multiples of 20 and go up: 410 becomes 420 and 590
    // becomes 600. The result false means that no collision was found.
    EXPECT_FALSE(plan()->snapAndUpdatePosition(pupil, 410, 590));
    EXPECT_EQ(shown(pupil), XyPos(420, 600));

    failWrites(QStringLiteral("students"));
    const WriteOutcome<> failed = await(plan()->toggleEditMode());
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(failed));
    EXPECT_FALSE(state().isEditMode);
    EXPECT_TRUE(plan()->dirtySeatIds().contains(pupil));
    // Storage still has the old seat, so the pending id is what keeps the move from being lost.
    EXPECT_EQ(studentOf(classA, pupil).seat, XyPos(20, 140));

    allowWrites(QStringLiteral("students"));
    // The same seat is written on the second attempt without being moved again, and only success
    // clears the pending id.
    EXPECT_TRUE(isWriteOk(await(plan()->saveAllPositions())));
    EXPECT_TRUE(plan()->dirtySeatIds().isEmpty());
    EXPECT_EQ(studentOf(classA, pupil).seat, XyPos(420, 600));
}

TEST_F(SeatingPlanControllerTest, AnUnsavedSeatSurvivesThePupilListComingAgain)
{
    const QString moved = addStudent(classA, QStringLiteral("Mo"), QStringLiteral("Neu"), XyPos(20, 140));
    const QString other = addStudent(classA, QStringLiteral("Ot"), QStringLiteral("Alt"), XyPos(160, 140));
    open(2);
    // The move is shown and pending but not stored, so the pupil lists that come next still carry
    // the old seat (20, 140).
    plan()->commitPosition(moved, XyPos(600, 600));

    // Another class's write, then a stored seat of the other pupil: the list comes twice.
    test::waitFor(container->read(studentCommandsProvider)
                      ->addStudents(classB, {{QStringLiteral("Fremd"), QStringLiteral("Klasse")}}));
    test::waitFor(container->read(studentCommandsProvider)
                      ->updateStudentPositions({{other, FieldPatch<XyPos>::set(XyPos(300, 300))}}));
    // Seeing the other pupil's new seat proves that the fresh list has arrived. Checking the moved
    // pupil earlier could pass without testing anything.
    ASSERT_TRUE(test::waitUntil([&] { return shown(other) == XyPos(300, 300); }));
    EXPECT_EQ(shown(moved), XyPos(600, 600));
    EXPECT_TRUE(plan()->dirtySeatIds().contains(moved));
}

TEST_F(SeatingPlanControllerTest, AnUnsavedElementSurvivesTheElementListComingAgain)
{
    open();
    // Both values are already multiples of 20, so the snap leaves them as they are.
    plan()->snapAndUpdateElement(deskId(), 200, 600);
    EXPECT_TRUE(isWriteOk(await(plan()->addElement(QStringLiteral("door")))));
    // The third element is the new door beside the board and the teacher's desk, which shows that
    // the element list has been read again.
    ASSERT_TRUE(test::waitUntil([&] { return state().elementPositions.size() == 3; }));
    EXPECT_EQ(state().elementPositions.value(deskId()), XyPos(200, 600));
    EXPECT_TRUE(plan()->dirtyElementIds().contains(deskId()));
    // The desk was still pending after the door was added; this explicit save stores it and
    // empties the pending set.
    EXPECT_TRUE(isWriteOk(await(plan()->saveElementPositions())));
    EXPECT_TRUE(plan()->dirtyElementIds().isEmpty());
}

TEST_F(SeatingPlanControllerTest, ClosingThePlanStoresWhatWasStillPending)
{
    const QString pupil = addStudent(classA, QStringLiteral("Zu"), QStringLiteral("Letzt"), XyPos(20, 140));
    open(1);
    plan()->commitPosition(pupil, XyPos(500, 500));
    // Snapping moves the desk from 1010 to 1020 and from 590 to 600, so the snapped position is
    // the one storage must receive.
    plan()->snapAndUpdateElement(deskId(), 1010, 590);
    EXPECT_EQ(state().elementPositions.value(deskId()), XyPos(1020, 600));

    // Closing does not wait for the writes it starts, so both results are polled for in storage.
    close();
    ASSERT_TRUE(test::waitUntil([&] { return studentOf(classA, pupil).seat == XyPos(500, 500); }));
    ASSERT_TRUE(test::waitUntil([&] {
        // The elements are read anew on each poll, as the closed plan no longer has a state to
        // ask.
        for (const RoomElementEntity& element : test::waitFor(elements->getElementsForClass(classA))) {
            if (element.id == deskId()) {
                return element.pos == XyPos(1020, 600);
            }
        }
        return false;
    }));
}

TEST_F(SeatingPlanControllerTest, AFailedWriteOnClosingIsLoggedInTheSeatingArea)
{
    const QString pupil = addStudent(classA, QStringLiteral("Log"), QStringLiteral("Buch"), XyPos(20, 140));
    open(1);
    plan()->commitPosition(pupil, XyPos(500, 500));
    failWrites(QStringLiteral("students"));
    // The capture has to start before the plan closes, or the line could be missed.
    test::LogCapture capture;
    close();
#ifndef NDEBUG
    // The log line is looked for only in builds without NDEBUG; the check of the stored seat runs
    // in every build.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QString& line : test::LogCapture::lines()) {
            if (line.contains(QStringLiteral("[seating] Sitzplätze beim Schließen des Sitzplans nicht gespeichert"))) {
                return true;
            }
        }
        return false;
    }));
#endif
    allowWrites(QStringLiteral("students"));
    EXPECT_EQ(studentOf(classA, pupil).seat, XyPos(20, 140));
}

TEST_F(SeatingPlanControllerTest, SnapsOntoAnotherDeskAnywayAndReportsTheCollision)
{
    const QString a = addStudent(classA, QStringLiteral("A"), QStringLiteral("Eins"), XyPos(400, 400));
    const QString b = addStudent(classA, QStringLiteral("B"), QStringLiteral("Zwei"), XyPos(800, 700));
    open(2);
    const SeatingPlanState before = state();
    // 395 snaps to 400 and 410 to 420, which puts the desk almost on top of the one at (400, 400),
    // hence the reported collision.
    EXPECT_EQ(plan()->computeSnap(b, 395, 410), (SeatSnap{XyPos(400, 420), true}));
    // 515 snaps to 520. That is 120 to the right of the other desk's left edge, and the two no
    // longer overlap.
    EXPECT_EQ(plan()->computeSnap(b, 515, 400), (SeatSnap{XyPos(520, 400), false}));
    // Computing a snap is a pure question: neither the state nor the pending seats may change.
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(plan()->dirtySeatIds().isEmpty());

    // The result true reports the collision but does not prevent the move, and the desk underneath
    // stays where it is.
    EXPECT_TRUE(plan()->snapAndUpdatePosition(b, 395, 410));
    EXPECT_EQ(shown(b), XyPos(400, 420));
    EXPECT_EQ(shown(a), XyPos(400, 400));
}

TEST_F(SeatingPlanControllerTest, PlaceAllStopsSearchingAfterTheRoomIsFull)
{
    open();
    QStringList filler;
    // More desks than the room can hold; the two assertions below make sure that it really filled
    // up.
    for (int i = 0; i < 120; ++i) {
        filler.append(QStringLiteral("f%1").arg(i));
    }
    const PlaceAllResult filled = plan()->placeAll(filler);
    ASSERT_GT(filled.placed, 0);
    ASSERT_GT(filled.notPlaced, 0);
    EXPECT_EQ(filled.placed + filled.notPlaced, 120);
    // Ids are placed in list order until the room is full, so the last one placed has the index
    // placed - 1.
    const QString freed = filler.at(filled.placed - 1);
    const std::optional<XyPos> freedPoint = shown(freed);
    plan()->removeFromPlan(freed);

    const PlaceAllResult result = plan()->placeAll({QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3")});
    // One free slot meets three ids: x1 takes it, and x2 and x3 are the two left over.
    EXPECT_EQ(result, (PlaceAllResult{freedPoint, 2, 1}));
    EXPECT_EQ(shown(QStringLiteral("x1")), freedPoint);
    // An id that found no place gets no entry at all, rather than an entry without a position.
    EXPECT_FALSE(state().localPositions.contains(QStringLiteral("x2")));
    EXPECT_TRUE(std::holds_alternative<RoomFull>(plan()->placeAtNextFreeSlot(QStringLiteral("x3"))));
}

TEST_F(SeatingPlanControllerTest, TheFirstFreeSlotsAvoidTheBoardAndTheTeachersDesk)
{
    open();
    QStringList ids;
    for (int i = 0; i < 6; ++i) {
        ids.append(QStringLiteral("s%1").arg(i));
    }
    plan()->placeAll(ids);
    QList<double> xs;
    for (const QString& id : ids) {
        xs.append(shown(id)->x());
    }
    // Columns are 140 apart, so after 440 the row would go on with 580, 720 and 860. These are
    // skipped around the board at x 680, and the row resumes at 1000.
    EXPECT_EQ(xs, (QList<double>{20, 160, 300, 440, 1000, 1140}));
    EXPECT_EQ(shown(ids.first())->y(), 20);
}

TEST_F(SeatingPlanControllerTest, DoorsAndWindowsDoNotTurnOtherElementsDoAndAreStored)
{
    open();
    EXPECT_TRUE(isWriteOk(await(plan()->addElement(QStringLiteral("window")))));
    ASSERT_TRUE(test::waitUntil([&] { return state().elementPositions.size() == 3; }));
    QString window;
    // Adding an element returns only the outcome of the write, so the new id is found by its type.
    for (const auto& [id, shape] : state().elementShapes) {
        if (shape.type == u"window") {
            window = id;
        }
    }
    // A new window sits directly on the top wall, at y 0.
    EXPECT_EQ(state().elementPositions.value(window), XyPos(720, 0));
    const SeatingPlanState before = state();
    clearOutbox();
    // Turning a window is accepted as a success but does nothing: the state stays equal and no
    // write is queued.
    EXPECT_TRUE(isWriteOk(await(plan()->rotateElement(window))));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(outbox(), 0);

    EXPECT_TRUE(isWriteOk(await(plan()->rotateElement(boardId()))));
    EXPECT_EQ(state().elementShapes.value(boardId()), (ElementShape{QStringLiteral("board"), true}));
    // A rotation is stored at once, unlike a drag, so nothing is left pending.
    EXPECT_TRUE(plan()->dirtyElementIds().isEmpty());
    EXPECT_EQ(outboxTables(), QStringList{"room_elements"});

    // A window dragged near the right wall turns onto it.
    plan()->snapAndUpdateElement(window, 1500, 500);
    // The x value 1572 is no multiple of 20: the wall decides it, not the grid. The y value 500
    // stays.
    EXPECT_EQ(state().elementPositions.value(window), XyPos(1572, 500));
    EXPECT_TRUE(state().elementShapes.value(window).vertical);
}

TEST_F(SeatingPlanControllerTest, DeletingTheSelectedElementClearsTheSelection)
{
    open();
    plan()->selectElement(deskId());
    EXPECT_EQ(state().selectedElementId, deskId());
    EXPECT_TRUE(isWriteOk(await(plan()->deleteElement(deskId()))));
    EXPECT_FALSE(state().selectedElementId.has_value());
    // The position is gone as soon as the deletion returns; the shape is checked after storage is
    // down to one element.
    EXPECT_FALSE(state().elementPositions.contains(deskId()));
    ASSERT_TRUE(test::waitUntil([&] { return test::waitFor(elements->getElementsForClass(classA)).size() == 1; }));
    EXPECT_FALSE(state().elementShapes.contains(deskId()));
}

TEST_F(SeatingPlanControllerTest, ASmallerRoomAndBackRestoresEveryStoredPositionAndWritesOnlyTheRoom)
{
    const QString far = addStudent(classA, QStringLiteral("Fe"), QStringLiteral("Rand"), XyPos(1400, 800));
    open(1);
    clearOutbox();
    EXPECT_TRUE(isWriteOk(await(plan()->setRoomSize(QStringLiteral("S")))));
    EXPECT_EQ(state().room, SeatingRoom::byPresetCode(QStringLiteral("S")));
    // The smaller room pulls the seat from (1400, 800) in to (1080, 700), but only on the plan.
    EXPECT_EQ(shown(far), XyPos(1080, 700));
    EXPECT_TRUE(isWriteOk(await(plan()->setRoomSize(QStringLiteral("M")))));
    // The old seat can come back because the pulled-in position was neither stored nor kept as an
    // unsaved move.
    ASSERT_TRUE(test::waitUntil([&] { return shown(far) == XyPos(1400, 800); }));
    EXPECT_EQ(state().elementPositions.value(boardId()), XyPos(680, 20));
    // No students or room_elements entry appears, so changing the size wrote no positions.
    EXPECT_EQ(outboxTables(), QStringList{"school_classes"});
    // Choosing the size that is already set also counts as a success.
    EXPECT_TRUE(isWriteOk(await(plan()->setRoomSize(QStringLiteral("M")))));
}

// A failed write must not leave the plan in a room that storage does not know, so the state goes
// back to the stored size M.
TEST_F(SeatingPlanControllerTest, AFailedRoomWriteShowsTheStoredRoomAgain)
{
    open();
    failWrites(QStringLiteral("school_classes"));
    const WriteOutcome<> outcome = await(plan()->setRoomSize(QStringLiteral("LH")));
    allowWrites(QStringLiteral("school_classes"));
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(outcome));
    EXPECT_EQ(state().room, SeatingRoom::byPresetCode(QStringLiteral("M")));
}

TEST_F(SeatingPlanControllerTest, ResetPlanClearsEveryStoredSeatInOneWrite)
{
    const QString a = addStudent(classA, QStringLiteral("R"), QStringLiteral("Eins"), XyPos(20, 140));
    const QString b = addStudent(classA, QStringLiteral("R"), QStringLiteral("Zwei"), XyPos(160, 140));
    open(2);
    // This unsaved move must be dropped by the reset; if it stayed pending, a later save would
    // seat the pupil again.
    plan()->commitPosition(a, XyPos(600, 600));
    EXPECT_TRUE(isWriteOk(await(plan()->resetPlan({a, b}))));
    EXPECT_FALSE(shown(a).has_value());
    EXPECT_FALSE(shown(b).has_value());
    EXPECT_TRUE(plan()->dirtySeatIds().isEmpty());
    // A single distinct timestamp over both rows shows that the seats were cleared together, not
    // one after the other.
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT updated_at FROM students WHERE class_id = ?"), {classA}).size(), 1);
    EXPECT_FALSE(studentOf(classA, a).seat.has_value());
    EXPECT_FALSE(studentOf(classA, b).seat.has_value());
}

TEST_F(SeatingPlanControllerTest, ViewPreferencesAreReadStoredAndFollowTheSetting)
{
    SettingsRepositoryImpl settings(db, encryption);
    // "Note" names no metric, so that member reads as none while the valid name format next to it
    // still applies.
    test::waitFor(settings.saveSetting(QStringLiteral("seating_view_prefs"),
                                       QStringLiteral(R"({"nameFormat":"lastOnly","metric":"Note"})")));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return state().nameFormat == NameFormat::lastOnly; }));
    EXPECT_EQ(state().metricToShow, SeatMetric::none);

    plan()->setMetric(SeatMetric::oral);
    EXPECT_EQ(state().metricToShow, SeatMetric::oral);
    // The stored text holds both members, so choosing a metric must carry the earlier name format
    // along instead of resetting it.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const AppSettingEntity& row : test::waitFor(settings.getSettings())) {
            if (row.key == u"seating_view_prefs") {
                return row.value == QStringLiteral(R"({"nameFormat":"lastOnly","metric":"oral"})");
            }
        }
        return false;
    }));

    // This write goes past the controller, straight to the setting, and the open plan has to
    // follow it.
    test::waitFor(settings.saveSetting(QStringLiteral("seating_view_prefs"),
                                       QStringLiteral(R"({"nameFormat":"lastFirst","metric":"total"})")));
    ASSERT_TRUE(test::waitUntil([&] { return state().nameFormat == NameFormat::lastFirst; }));
    EXPECT_EQ(state().metricToShow, SeatMetric::total);
}

TEST_F(SeatingPlanControllerTest, TwoQuickViewChoicesAreBothKeptAndStored)
{
    SettingsRepositoryImpl settings(db, encryption);
    open();
    // Gives an empty string while the row does not exist yet, so the polling below simply goes on.
    const auto stored = [&] {
        for (const AppSettingEntity& row : test::waitFor(settings.getSettings())) {
            if (row.key == u"seating_view_prefs") {
                return row.value;
            }
        }
        return QString();
    };

    // The second choice comes while the first is still being written.
    plan()->setMetric(SeatMetric::oral);
    plan()->setNameFormat(NameFormat::lastFirst);
    plan()->setMetric(SeatMetric::total);
    // The row must end up with the last metric and the name format chosen in between, so neither
    // choice may overwrite the other.
    ASSERT_TRUE(
        test::waitUntil([&] { return stored() == QStringLiteral(R"({"nameFormat":"lastFirst","metric":"total"})"); }));
    // The rows of the earlier writes arriving meanwhile did not undo the later choices.
    EXPECT_EQ(state().nameFormat, NameFormat::lastFirst);
    EXPECT_EQ(state().metricToShow, SeatMetric::total);
}

TEST_F(SeatingPlanControllerTest, TheFirstDateIsTheGivenDayOrTheLastLessonDayOrToday)
{
    open();
    auto given = plan()->initDate(CalendarDay::of(2025, 2, 3));
    // The flag is checked before the future is awaited, while the date is still being settled.
    EXPECT_TRUE(state().isLoadingDate);
    test::waitFor(std::move(given));
    EXPECT_EQ(state().selectedDate, CalendarDay::of(2025, 2, 3));
    EXPECT_FALSE(state().isLoadingDate);

    // Lesson days that cannot be read leave the plan on today.
    close();
    container =
        makeSession({lessonDayQueriesProvider.overrideWithValue(std::make_shared<test::SeatingLessonDays>(true))});
    open();
    // Without a given day the lesson days are asked. Their failure must still end the loading
    // state, or the plan would wait for ever.
    test::waitFor(plan()->initDate(std::nullopt));
    EXPECT_EQ(state().selectedDate, today);
    EXPECT_FALSE(state().isLoadingDate);

    close();
    // The overrides are fixed when a session is made, so a new one is needed for lesson days that
    // do answer.
    container = makeSession({lessonDayQueriesProvider.overrideWithValue(std::make_shared<test::SeatingLessonDays>())});
    open();
    test::waitFor(plan()->initDate(std::nullopt));
    // With no day given and readable lesson days, the last lesson day takes precedence over today.
    EXPECT_EQ(state().selectedDate, CalendarDay::of(2025, 3, 14));
    EXPECT_FALSE(state().isLoadingDate);
}

TEST_F(SeatingPlanControllerTest, TheChecklistFocusEndsWhenItsColumnIsNoLongerVisible)
{
    open();
    // The id belongs to no checklist, yet it is accepted at first.
    plan()->setFocusMode(SeatingFocusMode::customCheckbox, QStringLiteral("keine-liste"));
    EXPECT_EQ(state().selectedCustomColumn, QStringLiteral("keine-liste"));
    // Creating another checklist makes the list of columns come in; the chosen one is not among
    // them, so focus and column are both reset.
    test::waitFor(checklists->create(classA, QStringLiteral("Elternbrief")));
    ASSERT_TRUE(test::waitUntil([&] { return state().focusMode == SeatingFocusMode::standard; }));
    EXPECT_FALSE(state().selectedCustomColumn.has_value());
}

}  // namespace
}  // namespace sorvantik
