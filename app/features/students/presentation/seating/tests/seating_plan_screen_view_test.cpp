/*
 * Runs the whole seating plan page with mouse, touch, wheel and key input, and tests the static
 * decisions of its model without a window. showScreen builds the page, opens it for the class and
 * waits for the expected state; edit tests then call enterEditMode. Gestures are put together from
 * press, moveTo and release in window coordinates, with onScreen converting from floor units.
 * Results are read on three levels: the painted desk, the seat in the plan state and the seat in
 * the database. The last two may differ while a seat is dirty.
 */
#include "app/core/result/write_outcome_feedback.h"
#include "app/features/grades/providers.h"
#include "packages/core/app_error.h"
#include "app/features/students/presentation/seating/canvas/seat_drag_preview.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/canvas/seating_plan_canvas_model.h"
#include "app/features/students/presentation/seating/seating_plan_screen_model.h"
#include "app/features/students/presentation/seating/canvas/seating_viewer.h"
#include "app/features/students/presentation/seating/tests/seating_pieces_fixture.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::SeatingPiecesTest;
using State = SeatingPlanScreenModel::State;

class SeatingPlanScreenViewTest : public SeatingPiecesTest
{
protected:
    // The page of class 5a in a window of that size, opened on the fixture's day.
    void showScreen(QSize size, int pupils, State expected = State::Plan)
    {
        show("SeatingPlanScreen { anchors.fill: parent }", size, pupils);
        // ASSERT returns from the function it stands in and so needs a void one. A failure here
        // ends the helper, not the test that called it.
        ASSERT_NE(screen(), nullptr);
        // The day is passed in rather than taken from the clock, so the date texts checked further
        // down stay fixed.
        screen()->open(test::waitFor(classes->getClass(classA)), test::seatingToday);
        ASSERT_TRUE(test::waitUntil([&] { return screen()->state() == expected; }));
        view->render();
        view->render();
    }
    SeatingPlanScreenModel* screen()
    {
        return view->root()->findChild<SeatingPlanScreenModel*>(QStringLiteral("seatingPlanScreenModel"));
    }
    SeatingViewer* viewer() { return qobject_cast<SeatingViewer*>(item("seatingViewer")); }
    // Null while the page has no canvas item, so callers that may run before the canvas exists
    // have to check. The lookup is repeated on every call because the page can swap the canvas for
    // the grid.
    SeatingPlanCanvasModel* canvas()
    {
        QQuickItem* found = item("seatingPlanCanvas");
        return found ? found->findChild<SeatingPlanCanvasModel*>() : nullptr;
    }
    QQuickItem* roomLayer() { return item("seatingRoomLayer"); }
    // Returns the slot around the desk, or null if the pupil has no desk on the canvas.
    QQuickItem* deskOf(const QString& id)
    {
        for (QQuickItem* slot : all("canvasDeskSlot")) {
            if (slot->property("studentId").toString() == id) {
                return slot;
            }
        }
        return nullptr;
    }
    // The colour the desk tile is painted in.
    QColor fillOf(const QString& id)
    {
        // A missing desk gives an invalid colour instead of a crash, and a comparison with a
        // painted colour then fails.
        QQuickItem* slot = deskOf(id);
        QQuickItem* face = slot ? test::findItem(slot, QStringLiteral("canvasDesk")) : nullptr;
        return face ? face->property("fill").value<QColor>() : QColor();
    }
    SeatTileLook lookOf(const QString& id)
    {
        // A missing desk yields a default look here, so the collision test first asserts that the
        // desk exists.
        QQuickItem* slot = deskOf(id);
        QQuickItem* face = slot ? test::findItem(slot, QStringLiteral("canvasDesk")) : nullptr;
        return face ? face->property("look").value<SeatTileLook>() : SeatTileLook{};
    }
    // A floor point of the room in window coordinates.
    QPoint onScreen(QPointF floor) { return roomLayer()->mapToScene(floor).toPoint(); }
    // Includes the present zoom and pan, so the point has to be fetched again after either has
    // changed.
    QPoint centreOf(QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Call it in view mode, since it toggles: from edit mode it would leave, and the wait would
    // fail. It waits for the canvas model and not just for the plan, because the gestures that
    // follow are handled on the canvas.
    void enterEditMode()
    {
        await(plan()->toggleEditMode());
        ASSERT_TRUE(test::waitUntil([&] { return canvas() != nullptr && canvas()->editMode(); }));
        view->render();
    }
    void press(QPoint at) { QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, at); }
    // Sends the way in small steps, as a hand would, because a drag starts once the pointer has
    // gone a certain distance. A way of 80 pixels in 8 steps gives moves of 10. The last step
    // lands exactly on the target, where release follows.
    void moveTo(QPoint from, QPoint to, int steps = 8)
    {
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(&view->view(), from + (to - from) * step / steps);
        }
        view->render();
    }
    void release(QPoint at) { QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, at); }
    // Drags a desk by its centre so that its corner would come to the floor point.
    void dragDeskTo(const QString& id, QPointF corner, const std::function<void()>& whileHeld = {})
    {
        const QPoint from = centreOf(deskOf(id));
        // A desk is 120 by 100 units, so its centre lies (60, 50) from its corner. For the corner
        // (320, 40) the pointer goes to (380, 90).
        const QPoint to = onScreen(corner + QPointF(60, 50));
        press(from);
        moveTo(from, to);
        // Runs between the last move and the release, the one moment at which the drag state can
        // be seen.
        if (whileHeld) {
            whileHeld();
        }
        release(to);
    }
    void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        // The pixel delta stays empty, as with a plain mouse wheel, and an angle of 120 is one
        // notch. sendEvent delivers before it returns, so the view can be checked right after the
        // call.
        QWheelEvent event(QPointF(at), view->view().mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&view->view(), &event);
    }
    QString tooltipOf(const char* name) { return item(name)->property("tooltip").toString(); }
    // Reads the seat from the pupil's record, whereas shown gives the seat in the plan. Comparing
    // both tells a mere move from a saved one.
    std::optional<XyPos> stored(const QString& id) { return studentOf(classA, id).seat; }
};

TEST_F(SeatingPlanScreenViewTest, ADeskOverAnotherShowsTheCollisionAndGoesBackWhileAFiveUnitStripIsAllowed)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(20, 20));
    // 295 is off the grid of 20 on purpose: a desk at 180 ends at 300 and so overlaps this one by
    // exactly 5 units.
    const QString ben = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"), XyPos(295, 20));
    showScreen(QSize(1280, 800), 2);
    enterEditMode();
    ASSERT_NE(deskOf(anna), nullptr);
    EXPECT_EQ(lookOf(anna).style, DeskStyle::placed);
    const QColor placed = fillOf(anna);

    // Over Ben: the lifted desk shows the collision, then returns to its start.
    dragDeskTo(anna, QPointF(320, 40), [&] {
        // At 320 the desk of Anna would reach to 440 while Ben covers 295 to 415. They share 95
        // units across and 80 down, far more than the allowed strip.
        EXPECT_TRUE(canvas()->preview()->colliding());
        EXPECT_EQ(lookOf(anna).style, DeskStyle::collision);
        EXPECT_EQ(lookOf(ben).style, DeskStyle::placed) << "only the lifted desk changes";
        EXPECT_NE(fillOf(anna), fillOf(ben)) << "the collision is painted";
        EXPECT_EQ(plan()->draggingStudentId, anna);
    });
    // A refused drop must leave nothing waiting to be saved, or the next save could store the
    // colliding place.
    ASSERT_TRUE(test::waitUntil([&] { return plan()->dirtySeatIds().isEmpty(); }));
    EXPECT_EQ(shown(anna), XyPos(20, 20));
    EXPECT_EQ(fillOf(anna), placed);
    EXPECT_FALSE(plan()->draggingStudentId.has_value());
    // The preview has to end with the drag, otherwise the desk would go on being drawn from it.
    EXPECT_FALSE(canvas()->preview()->live());

    // Beside Ben, sharing a strip of 5 units: no collision; stored at once.
    dragDeskTo(anna, QPointF(180, 20), [&] { EXPECT_FALSE(canvas()->preview()->colliding()); });
    ASSERT_TRUE(test::waitUntil([&] { return stored(anna) == XyPos(180, 20); }));
    EXPECT_EQ(shown(anna), XyPos(180, 20));
    EXPECT_EQ(lookOf(anna).style, DeskStyle::placed);

    // Far past the right and bottom walls the desk stays inside the room.
    dragDeskTo(anna, QPointF(1900, 1300));
    // With the desk size added, (1480, 900) gives 1600 by 1000, so the far edges of the desk rest
    // on the walls.
    ASSERT_TRUE(test::waitUntil([&] { return stored(anna) == XyPos(1480, 900); }));
    // Past the top-left corner it stops at the walls, snapped to the grid.
    dragDeskTo(anna, QPointF(-333, -47));
    // Snapping alone would leave both values negative; the walls bring them up to 0.
    ASSERT_TRUE(test::waitUntil([&] { return stored(anna) == XyPos(0, 0); }));
}

TEST_F(SeatingPlanScreenViewTest, TheViewDoesNotPanDuringADragButZoomsAndALongTouchDrags)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    showScreen(QSize(1280, 800), 1);
    // The fit must have run before floor points are converted, since it changes the scale on which
    // onScreen depends.
    ASSERT_TRUE(test::waitUntil([&] { return viewer()->viewScale() < 1; })) << "the room was fitted";
    const double fitted = viewer()->viewScale();

    // View mode: dragging free floor pans, and so does dragging a desk.
    const QPoint floor = onScreen(QPointF(1000, 700));
    const double x0 = viewer()->viewX();
    press(floor);
    moveTo(floor, floor + QPoint(-80, 0));
    EXPECT_TRUE(viewer()->interacting());
    EXPECT_FALSE(lookOf(anna).shadow) << "desks drop their shadow while the view moves";
    release(floor + QPoint(-80, 0));
    // Panning follows the pointer one to one in window pixels, whatever the zoom: 80 pixels to the
    // left lower viewX by 80.
    EXPECT_NEAR(viewer()->viewX(), x0 - 80, 1);
    EXPECT_FALSE(viewer()->interacting());
    EXPECT_TRUE(test::waitUntil([&] { return lookOf(anna).shadow; }));
    const QPoint deskAt = centreOf(deskOf(anna));
    press(deskAt);
    moveTo(deskAt, deskAt + QPoint(30, 0));
    release(deskAt + QPoint(30, 0));
    // The second pan adds to the first: -80 + 30 = -50. The desk served as a handle for the view
    // and kept its own seat.
    EXPECT_NEAR(viewer()->viewX(), x0 - 50, 1);
    EXPECT_EQ(shown(anna), XyPos(400, 300));

    // Edit mode: while a desk is held the wheel does not pan, but Ctrl+wheel zooms.
    enterEditMode();
    const QPoint from = centreOf(deskOf(anna));
    press(from);
    moveTo(from, from + QPoint(40, 40));
    // Panning is off while a desk is held, or the floor would slide away under it. Zooming is a
    // separate path and stays open.
    EXPECT_FALSE(viewer()->panEnabled());
    const double heldX = viewer()->viewX();
    wheel(from, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(viewer()->viewX(), heldX);
    wheel(from, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_GT(viewer()->viewScale(), fitted);
    release(from + QPoint(40, 40));
    EXPECT_TRUE(viewer()->panEnabled());
    wheel(from, QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_LT(viewer()->viewX(), heldX) << "Shift+wheel pans sideways once the desk is down";
    // The drop has to be settled first, because the touch part starts from the seat it reads next.
    ASSERT_TRUE(test::waitUntil([&] { return plan()->dirtySeatIds().isEmpty(); }));

    // A finger held 200 ms lifts the desk before it moves.
    const XyPos before = *shown(anna);
    // The test owns the device QTest makes.
    const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    const QPoint held = centreOf(deskOf(anna));
    QTest::touchEvent(&view->view(), touch.get()).press(0, held);
    // The two waits bracket the holding time of 200 ms: the first check comes after 100 ms, the
    // second after 300. qWait keeps the event loop running, so the timer can fire.
    QTest::qWait(100);
    EXPECT_FALSE(plan()->draggingStudentId.has_value()) << "not yet";
    QTest::qWait(200);
    EXPECT_EQ(plan()->draggingStudentId, anna);
    // 200 units are ten grid steps, so snapping leaves the sum as it is. The 60 and 50 lead from
    // the corner of the desk to its centre, where the finger rests.
    const QPoint to = onScreen(QPointF(before.x() + 200 + 60, before.y() + 50));
    for (int step = 1; step <= 6; ++step) {
        // The temporary sequence sends its event when it is destroyed at the end of the statement,
        // so the moves arrive one by one.
        QTest::touchEvent(&view->view(), touch.get()).move(0, held + (to - held) * step / 6);
    }
    QTest::touchEvent(&view->view(), touch.get()).release(0, to);
    ASSERT_TRUE(test::waitUntil([&] { return stored(anna) == XyPos(before.x() + 200, before.y()); }));
}

TEST_F(SeatingPlanScreenViewTest, ElementsAreSelectedAndClearedOnlyInEditMode)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    showScreen(QSize(1280, 800), 1);
    // A lambda and not a stored point, since the board is looked up anew at each use.
    const auto board = [&] { return centreOf(all("canvasElement_board").first()); };
    const QPoint free = onScreen(QPointF(1000, 700));

    // View mode: the board takes no tap.
    test::click(all("canvasElement_board").first());
    // Nothing is expected to change, so there is no condition to wait for; one frame gives a wrong
    // selection the chance to appear.
    view->render();
    EXPECT_FALSE(state().selectedElementId.has_value());

    enterEditMode();
    press(board());
    release(board());
    ASSERT_TRUE(test::waitUntil([&] { return state().selectedElementId == boardId(); }));
    EXPECT_TRUE(test::waitUntil([&] { return shows("paletteRemove"); })) << "the palette shows its tools";
    // A tap on free floor clears the selection. The same point is used for press and release, so
    // it does not count as a pan.
    press(free);
    release(free);
    EXPECT_TRUE(test::waitUntil([&] { return !state().selectedElementId.has_value(); }));

    // Dragging the board moves it on the grid and stores it.
    const XyPos before = state().elementPositions.value(boardId());
    const QPoint from = board();
    // The difference of two converted points turns 200 floor units into pixels at the present
    // zoom, and the pan cancels out.
    const QPoint to = from + (onScreen(QPointF(200, 200)) - onScreen(QPointF(0, 0)));
    press(from);
    moveTo(from, to);
    EXPECT_FALSE(viewer()->panEnabled());
    EXPECT_EQ(plan()->draggingElementId, boardId());
    release(to);
    ASSERT_TRUE(test::waitUntil([&] { return plan()->dirtyElementIds().isEmpty(); }));
    const XyPos after = state().elementPositions.value(boardId());
    // The exact target depends on rounding to whole pixels, so the test checks that the board
    // moved and that its x is a multiple of 20.
    EXPECT_NE(after, before);
    EXPECT_EQ(std::fmod(after.x(), 20.0), 0);
    EXPECT_FALSE(plan()->draggingElementId.has_value());
}

TEST_F(SeatingPlanScreenViewTest, APoolTileDroppedOnTheRoomLandsSnappedAndIsStoredWhenThePageGoesWithoutLocking)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(20, 20));
    const QString ben = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    showScreen(QSize(1280, 800), 2);
    enterEditMode();
    ASSERT_TRUE(test::waitUntil([&] { return all("poolTile").size() == 1; }));
    view->render();
    QQuickItem* tile = all("poolTile").first();
    // The tile is held 10 units in from its corner. The end point adds the same offset, so that
    // the corner and not the pointer meets the floor point.
    const QPoint grab = tile->mapToScene(QPointF(10, 10)).toPoint();
    // The tile's corner comes to rest at the floor point (613, 427).
    const QPoint end = onScreen(QPointF(613, 427)) + (grab - tile->mapToScene(QPointF(0, 0)).toPoint());
    press(grab);
    moveTo(grab, end, 12);
    release(end);
    ASSERT_TRUE(test::waitUntil([&] { return shown(ben).has_value(); }));
    // Snapping goes to the nearest multiple of 20: 613 / 20 = 30.65 rounds to 31, giving 620, and
    // 427 / 20 = 21.35 rounds to 21, giving 420.
    EXPECT_NEAR(shown(ben)->x(), 620, 0.5);
    EXPECT_NEAR(shown(ben)->y(), 420, 0.5);
    // Unlike a desk moved on the canvas, a pupil dropped from the pool is not written at once but
    // waits in the plan.
    EXPECT_FALSE(stored(ben).has_value()) << "stored with the next save";

    // The page goes without the lock: the placement is stored all the same.
    view.reset();
    close();
    // Edit mode was not left before the page went, so this write comes from taking the page down.
    // It is awaited because it may finish after that.
    ASSERT_TRUE(test::waitUntil([&] { return stored(ben).has_value(); }));
    EXPECT_EQ(*stored(ben), XyPos(620, 420));
}

TEST_F(SeatingPlanScreenViewTest, EscapeClearsTheSelectionThenLeavesEditMode)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    showScreen(QSize(1280, 800), 1);
    enterEditMode();
    plan()->selectElement(boardId());
    view->render();

    test::key(view->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !state().selectedElementId.has_value(); }));
    // One Escape undoes one level: the selection goes first and edit mode must survive it.
    EXPECT_TRUE(state().isEditMode);
    test::key(view->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !state().isEditMode; }));
    // Without a page to go back to, a third Escape leaves the plan as it is.
    test::key(view->view(), Qt::Key_Escape);
    view->render();
    EXPECT_TRUE(shows("seatingPlanScreen"));
    EXPECT_FALSE(state().isEditMode);
}

TEST_F(SeatingPlanScreenViewTest, APhoneShowsTheCompactGridWithATogglePlainWindowsTheCanvas)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    // 500 pixels count as a phone here, while the same page at 1280 pixels starts on the canvas.
    showScreen(QSize(500, 800), 1);
    EXPECT_TRUE(shows("seatingGridView"));
    EXPECT_FALSE(shows("seatingPlanCanvas"));
    ASSERT_TRUE(shows("seatingPlanViewToggle"));
    EXPECT_EQ(tooltipOf("seatingPlanViewToggle"), QStringLiteral("Freie Fläche anzeigen"));

    test::click(item("seatingPlanViewToggle"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("seatingPlanCanvas"); }));
    EXPECT_EQ(tooltipOf("seatingPlanViewToggle"), QStringLiteral("Kompaktes Raster anzeigen"));
    test::click(item("seatingPlanViewToggle"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("seatingGridView"); }));

    // Edit mode always edits on the canvas, without the toggle; leaving it brings the grid back.
    enterEditMode();
    EXPECT_TRUE(shows("seatingPlanCanvas"));
    EXPECT_FALSE(shows("seatingPlanViewToggle"));
    // The wait in enterEditMode is for entering, so leaving toggles the plan directly and waits
    // for the grid itself.
    await(plan()->toggleEditMode());
    EXPECT_TRUE(test::waitUntil([&] { return shows("seatingGridView"); }));

    // Builds the page anew in a wide window, where the canvas is the sole view and a toggle would
    // have nothing to switch.
    showScreen(QSize(1280, 800), 1);
    EXPECT_TRUE(shows("seatingPlanCanvas"));
    EXPECT_FALSE(shows("seatingPlanViewToggle"));
    EXPECT_EQ(item("seatingPlanTitle")->property("text").toString(), QStringLiteral("Sitzplan: 5a"));
    EXPECT_EQ(screen()->dateButtonLabel(), QStringLiteral("Datum wählen: 15.03.2025"));
    EXPECT_EQ(item("seatingPlanDateText")->property("text").toString(), QStringLiteral("15.03.2025"));
    EXPECT_FALSE(shows("seatingPlanFocus")) << "no visible checklist";
    EXPECT_FALSE(shows("seatingPlanReset"));
}

TEST_F(SeatingPlanScreenViewTest, TheViewOptionsDialogChangesTheRoomAndTheCanvasRefits)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    showScreen(QSize(1280, 800), 1);
    ASSERT_TRUE(test::waitUntil([&] { return viewer()->viewScale() < 1; }));
    // Kept as the measure for the refit: a taller room in the same window must end at a smaller
    // scale.
    const double landscape = viewer()->viewScale();
    EXPECT_EQ(tooltipOf("seatingPlanViewOptions"), QStringLiteral("Ansicht anpassen"));
    test::click(item("seatingPlanViewOptions"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("seatingViewOptions"); }));
    QQuickItem* portrait = nullptr;
    // The chips share one object name, so the right one is found by its text. The search is
    // repeated inside the wait because the dialog may still be building its chips.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QQuickItem* each : all("choiceChip")) {
            if (each->property("text").toString() == QStringLiteral("Hoch")) {
                portrait = each;
            }
        }
        return portrait != nullptr;
    }));
    test::click(portrait);
    ASSERT_TRUE(test::waitUntil([&] { return state().room == SeatingRoom::byPresetCode(QStringLiteral("MH")); }));
    // A new room refits: the tall room is shown smaller in the wide window.
    EXPECT_TRUE(test::waitUntil([&] { return viewer()->viewScale() < landscape; }));
    test::click(item("seatingViewOptionsDone"));
    EXPECT_TRUE(test::waitUntil([&] { return !shows("seatingViewOptions"); }));
}

TEST_F(SeatingPlanScreenViewTest, AClassWithoutPupilsShowsTheEmptyPage)
{
    showScreen(QSize(1280, 800), 0, State::Empty);
    EXPECT_TRUE(shows("seatingPlanEmpty"));
    EXPECT_FALSE(shows("seatingPlanAppBar"));
    EXPECT_EQ(item("seatingPlanPlainTitle")->property("text").toString(), QStringLiteral("Sitzplan – 5a"));

    // The page is not opened again: it has to notice the new pupil by itself and move from the
    // empty page to the plan.
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    EXPECT_TRUE(test::waitUntil([&] { return shows("seatingPlanAppBar"); }));
}

TEST_F(SeatingPlanScreenViewTest, TheLockSavesOnLeavingAndAFailedSaveStillLeavesEditMode)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    showScreen(QSize(1280, 800), 1);
    EXPECT_EQ(tooltipOf("seatingPlanLock"), QStringLiteral("Sitzplan bearbeiten"));
    test::click(item("seatingPlanLock"));
    ASSERT_TRUE(test::waitUntil([&] { return state().isEditMode; }));
    EXPECT_EQ(tooltipOf("seatingPlanLock"), QStringLiteral("Bearbeitungsmodus beenden"));
    EXPECT_TRUE(test::waitUntil([&] { return shows("seatingPlanReset") && shows("furniturePaletteBar"); }));

    // Moves the desk in the plan and leaves it dirty. Writes are blocked before the lock is
    // clicked, so it is the save on leaving that fails.
    plan()->commitPosition(anna, XyPos(600, 300));
    failWrites(QStringLiteral("students"));
    test::click(item("seatingPlanLock"));
    EXPECT_TRUE(toastShows(defaultWriteFailureMessage));
    EXPECT_FALSE(state().isEditMode);
    // The database keeps the old seat while the plan holds the new one as dirty, so the move is
    // not lost with the failed save.
    EXPECT_EQ(stored(anna), XyPos(400, 300));
    EXPECT_TRUE(plan()->dirtySeatIds().contains(anna)) << "kept for the next save";
    // The seat is still dirty and the page saves when it goes, so writes must work again before
    // the fixture is taken down.
    allowWrites(QStringLiteral("students"));
}

TEST_F(SeatingPlanScreenViewTest, AFailedReadOfTheAssessmentsShowsTheErrorWithARetry)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(400, 300));
    // The counter is shared because the lambda captures by value and has to remember earlier reads
    // when the provider is built again.
    auto reads = std::make_shared<int>(0);
    moreOverrides.push_back(assessmentsForClassProvider(classA).overrideWith([reads](Ref&) {
        // The first read sees 0 and fails; the retry sees 1 and delivers an empty list, which is
        // enough for the plan to show.
        const bool fail = (*reads)++ == 0;
        return Stream<QList<AssessmentUIModel>>::create([fail](StreamSink<QList<AssessmentUIModel>> sink) {
            if (fail) {
                sink.addError(std::make_exception_ptr(StateError(QStringLiteral("Bewertungen nicht lesbar"))));
            } else {
                sink.add({});
            }
            return std::function<void()>([] {});
        });
    }));
    // The override has to be in place before this call, since opening the page already triggers
    // the first read.
    showScreen(QSize(1280, 800), 1, State::AssessmentsFailed);
    EXPECT_TRUE(shows("seatingPlanError"));
    test::click(test::findItem(item("seatingPlanError"), QStringLiteral("retryButton")));
    EXPECT_TRUE(test::waitUntil([&] { return screen()->state() == State::Plan; }));
}

TEST(SeatingPlanPageTest, ThePageIsDecidedInOrder)
{
    using Inputs = SeatingPlanScreenModel::PageInputs;
    struct Case
    {
        const char* name;
        Inputs inputs;
        State state;
    };
    // The rows fix which input wins when several apply. In "pupils failed" the flag that marks
    // failed assessments is set too, yet the result is Failed. In the last row a pupil list is
    // present along with a pupil failure, and the list wins.
    const Case cases[] = {
        {"pupils loading", {false, false, false, true, false, false}, State::Loading},
        {"pupils failed", {false, true, false, false, true, true}, State::Failed},
        {"assessments loading", {true, false, false, false, false, false}, State::Loading},
        {"assessments failed", {true, false, false, false, true, false}, State::AssessmentsFailed},
        {"day being looked up", {true, false, false, true, false, true}, State::Loading},
        {"no pupils", {true, false, true, true, false, false}, State::Empty},
        {"a reload keeps the list", {true, true, false, true, false, false}, State::Plan},
    };
    // EXPECT lets the loop go on after a mismatch, and the printed name tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(SeatingPlanScreenModel::pageState(c.inputs), c.state) << c.name;
    }
    // The grid needs the first flag set and the other two clear; setting either of those brings
    // the canvas back.
    EXPECT_TRUE(SeatingPlanScreenModel::showsCompactGrid(true, false, false));
    EXPECT_FALSE(SeatingPlanScreenModel::showsCompactGrid(true, true, false));
    EXPECT_FALSE(SeatingPlanScreenModel::showsCompactGrid(true, false, true));
    EXPECT_FALSE(SeatingPlanScreenModel::showsCompactGrid(false, false, false));
}

TEST(SeatingPlanPageTest, TheFocusTooltipNamesTheFocusedChecklist)
{
    const QList<ChecklistEntity> checklists{{QStringLiteral("c1"), QStringLiteral("Hausaufgaben"), false, {}}};
    SeatingPlanState state;
    EXPECT_EQ(SeatingPlanScreenModel::focusTooltipFor(state, checklists), QStringLiteral("Fokus / Checklisten"));
    state.focusMode = SeatingFocusMode::customCheckbox;
    state.selectedCustomColumn = QStringLiteral("c1");
    EXPECT_EQ(SeatingPlanScreenModel::focusTooltipFor(state, checklists),
              QStringLiteral("Fokus: Hausaufgaben – Tippen auf Tische hakt ab"));
    // No checklist in the list has this id, so the tooltip falls back to the general word instead
    // of a name.
    state.selectedCustomColumn = QStringLiteral("weg");
    EXPECT_EQ(SeatingPlanScreenModel::focusTooltipFor(state, checklists),
              QStringLiteral("Fokus: Checkliste – Tippen auf Tische hakt ab"));
}

}  // namespace
}  // namespace sorvantik
