/*
 * Drives the furniture palette and the pool of unplaced pupils as live QML with synthetic clicks,
 * keys and drags. The effects are read from the visible items, the seating state, the toast and
 * properties on the root item. The pool tests add their pupils before show builds the snippet, and
 * items are then looked up by object name. State, writes and bindings can settle after the input
 * returns, so a result is usually awaited with waitUntil, and the plain checks after such a wait
 * lean on it.
 */
#include "app/features/students/presentation/seating/canvas/furniture_palette_model.h"
#include "app/features/students/presentation/seating/tests/seating_pieces_fixture.h"
#include "app/features/students/presentation/seating/canvas/unplaced_students_pool_model.h"
#include "packages/core/room_element_type.h"

#include <QTest>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::SeatingPiecesTest;

class FurniturePaletteViewTest : public SeatingPiecesTest
{
protected:
    // Makes SQLite itself refuse the writes: RAISE(ABORT) undoes the statement, while reads go on
    // working. A trigger names one kind of statement, hence three of them, so the failure hits
    // whichever statement an action uses. TEMP triggers belong to the connection and go with it.
    void failElementWrites()
    {
        for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
            sorvantik::test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER fail_elements_%1 BEFORE %1 ON "
                                                                "room_elements BEGIN SELECT RAISE(ABORT, "
                                                                "'Schreibfehler'); END")
                                                     .arg(QString::fromLatin1(when))));
        }
    }
    // Selects through the plan because the palette stands here without a canvas to tap. The result
    // says that some element is selected, not which one: after an earlier selection the remove
    // chip is already up and the wait can end at once.
    bool selected(const QString& id)
    {
        plan()->selectElement(id);
        const bool shown = test::waitUntil([&] { return shows("paletteRemove"); });
        // The row places its new chips in the next frame.
        view->render();
        return shown;
    }
};

TEST_F(FurniturePaletteViewTest, AddsTurnsAndRemovesTheSelectedElement)
{
    show("FurniturePaletteBar { width: parent.width; classId: \"CLASS\" }", QSize(1400, 400));
    EXPECT_FALSE(shows("paletteDivider"));
    EXPECT_FALSE(shows("paletteSelectedLabel"));
    EXPECT_FALSE(shows("paletteRotate"));
    EXPECT_FALSE(shows("paletteRemove"));
    EXPECT_EQ(item("addChip_window")->property("tooltip").toString(), QStringLiteral("Fenster hinzufügen"));

    test::click(item("addChip_window"));
    // The room starts with two elements, so a size of 3 means the click added one.
    ASSERT_TRUE(test::waitUntil([&] { return state().elementPositions.size() == 3; }));

    // Doors and windows hang on a wall: no "Drehen".
    QString window;
    // The test does not know the id of the added element, so it searches by type. That is enough
    // here because the click has added a single window.
    for (const auto& [id, shape] : state().elementShapes) {
        if (shape.type == RoomElementType::window()) {
            window = id;
        }
    }
    ASSERT_TRUE(selected(window));
    EXPECT_TRUE(shows("paletteDivider"));
    EXPECT_EQ(item("paletteSelectedLabel")->property("text").toString(), QStringLiteral("Fenster"));
    EXPECT_FALSE(shows("paletteRotate"));
    EXPECT_EQ(item("paletteRemove")->property("tooltip").toString(), QStringLiteral("Fenster entfernen"));

    ASSERT_TRUE(selected(boardId()));
    ASSERT_TRUE(shows("paletteRotate"));
    EXPECT_EQ(item("paletteRotate")->property("tooltip").toString(), QStringLiteral("Tafel um 90° drehen"));
    // The old direction is kept and compared for a change, so the test does not depend on how the
    // board hangs at the start.
    const bool wasVertical = state().elementShapes.value(boardId()).vertical;
    test::click(item("paletteRotate"));
    ASSERT_TRUE(test::waitUntil([&] { return state().elementShapes.value(boardId()).vertical != wasVertical; }));
    // Waiting for the dirty set to empty keeps the write of the turn from overlapping with the
    // removal that follows.
    ASSERT_TRUE(test::waitUntil([&] { return plan()->dirtyElementIds().isEmpty(); })) << "the turn is stored";

    test::click(item("paletteRemove"));
    ASSERT_TRUE(test::waitUntil([&] { return !state().elementPositions.contains(boardId()); }));
    EXPECT_TRUE(test::waitUntil([&] { return !shows("paletteRemove"); }));
    // Adding, turning and removing have gone through, and no toast is up: success stays silent.
    EXPECT_FALSE(ToastController::instance().current().has_value());
}

TEST_F(FurniturePaletteViewTest, EachFailingWriteShowsItsOwnText)
{
    show("FurniturePaletteBar { width: parent.width; classId: \"CLASS\" }", QSize(1400, 400));
    // The triggers come after show, when the two elements of the room already exist, so they meet
    // just the writes of the clicks below.
    failElementWrites();

    test::click(item("addChip_desk"));
    EXPECT_TRUE(toastShows(FurniturePaletteModel::addFailed));
    // A failed add must leave no element behind in the state either, so the count stays at 2.
    EXPECT_EQ(state().elementPositions.size(), 2);

    // A desk can be turned and removed, so one selection serves both failures. The failed turn has
    // to leave the desk selected, or the remove chip would be gone for the next click.
    ASSERT_TRUE(selected(deskId()));
    test::click(item("paletteRotate"));
    EXPECT_TRUE(toastShows(FurniturePaletteModel::rotateFailed));

    test::click(item("paletteRemove"));
    EXPECT_TRUE(toastShows(FurniturePaletteModel::removeFailed));
}

class UnplacedStudentsPoolViewTest : public SeatingPiecesTest
{
protected:
    // The handler copies the point of the signal into a root property, where C++ can read it. The
    // snippet therefore needs revealProperty passed to show along with it.
    static constexpr const char* pool =
        "UnplacedStudentsPool { objectName: \"pool\"; width: parent.width; anchors.bottom: parent.bottom;"
        " classId: \"CLASS\"; onReveal: (x, y) => { root.revealed = Qt.point(x, y) } }";
    // A corner at (-1, -1) lies outside the room, so this value means that nothing has been
    // revealed yet.
    static constexpr const char* revealProperty = "property point revealed: Qt.point(-1, -1)";

    QPointF revealed() { return view->root()->property("revealed").toPointF(); }
    QList<QQuickItem*> tiles() { return all("poolTile"); }
    std::optional<XyPos> seatOf(const QString& id) { return shown(id); }
};

TEST_F(UnplacedStudentsPoolViewTest, TapAndEnterPlaceAPupilAndRevealTheDesk)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    const QString ben = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    show(pool, QSize(800, 600), 2, revealProperty);
    ASSERT_TRUE(test::waitUntil([&] { return tiles().size() == 2; }));
    EXPECT_EQ(item("pool")->height(), 130);

    test::click(tiles().first());
    ASSERT_TRUE(test::waitUntil([&] { return seatOf(anna).has_value(); }));
    EXPECT_EQ(revealed(), QPointF(seatOf(anna)->x(), seatOf(anna)->y()));
    // The list must have shrunk before first() is used again, otherwise it could still return the
    // tile of Anna.
    ASSERT_TRUE(test::waitUntil([&] { return tiles().size() == 1; }));

    // The tile of Ben takes the keyboard focus; Enter places him and the pool goes.
    QQuickItem* slot = tiles().first()->parentItem();
    EXPECT_EQ(slot->property("accessibleName").toString(), QStringLiteral("Berg, Ben, platzieren"));
    EXPECT_EQ(slot->property("focusLabel").toString(), QStringLiteral("Vorrat Berg, Ben"));
    // Focus and the spoken labels sit on the slot around the tile, so the slot and not the tile
    // must receive the key.
    slot->forceActiveFocus();
    test::key(view->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return seatOf(ben).has_value(); }));
    EXPECT_EQ(revealed(), QPointF(seatOf(ben)->x(), seatOf(ben)->y()));
    EXPECT_TRUE(test::waitUntil([&] { return !shows("pool"); }));
    // The hidden pool must also give up its height, or an empty strip would stay reserved for it.
    EXPECT_EQ(item("pool")->implicitHeight(), 0);
}

TEST_F(UnplacedStudentsPoolViewTest, PlaceAllFillsTheLastFreeSlotAndSaysHowManyWereLeft)
{
    // Every desk slot of the room but one is taken.
    {
        const SeatingPlanState empty = state();
        QList<SeatRect> occupied = empty.occupiedRects(QString());
        QList<QPointF> slots;
        // Each slot found is added to the occupied rectangles before the next search, so the
        // search moves on and ends when the room is full. The slots are thus collected in the
        // order in which they are filled.
        while (const std::optional<QPointF> slot =
                   empty.room.nextFreeSlot(empty.boardSide().value_or(WallSide::top), occupied)) {
            slots.append(*slot);
            occupied.append(SeatRect{slot->x(), slot->y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight});
        }
        // One slot is to be taken and one left free, so fewer than two would make the test
        // meaningless.
        ASSERT_GT(slots.size(), 1);
        // Stops one short of the end: with 5 slots, 0 to 3 are taken and slot 4 stays free.
        for (qsizetype i = 0; i + 1 < slots.size(); ++i) {
            addStudent(classA, QStringLiteral("Platz%1").arg(i), QStringLiteral("Belegt"),
                       XyPos(slots[i].x(), slots[i].y()));
        }
        const QPointF last = slots.last();
        const QString a = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
        addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
        addStudent(classA, QStringLiteral("Cem"), QStringLiteral("Cakir"));
        // The count covers seated and waiting pupils: n slots give n - 1 seated ones plus three
        // waiting, which is n + 2.
        show(pool, QSize(800, 600), int(slots.size()) + 2, revealProperty);
        ASSERT_TRUE(test::waitUntil([&] { return tiles().size() == 3; }));

        test::click(item("placeAllLabelled"));
        // Three pupils wait for one free slot, so one is placed and two are left.
        EXPECT_TRUE(toastShows(UnplacedStudentsPoolModel::placedSomeText(1, 2)));
        ASSERT_TRUE(seatOf(a).has_value()) << "the first pupil of the list takes the free slot";
        EXPECT_EQ(QPointF(seatOf(a)->x(), seatOf(a)->y()), last);
        EXPECT_EQ(revealed(), last);
        EXPECT_TRUE(test::waitUntil([&] { return tiles().size() == 2; }));
    }
    // With no slot left at all: the full-room text, and nothing is revealed.
    ToastController::instance().dismiss();
    // The property still holds the slot of the first round. Without this reset the last check
    // could not tell an old point from a new one.
    view->root()->setProperty("revealed", QPointF(-1, -1));
    test::click(item("placeAllLabelled"));
    EXPECT_TRUE(toastShows(UnplacedStudentsPoolModel::roomFullText));
    EXPECT_EQ(revealed(), QPointF(-1, -1));
    EXPECT_EQ(tiles().size(), 2);
}

TEST_F(UnplacedStudentsPoolViewTest, PlaceAllIsALabelledButtonFromAWindowWidthOf420)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    // Tests both sides of the limit: 419 still gives the icon and 420 the label. Exactly one of
    // the two buttons may show at either width.
    for (const auto& [width, labelled] : {std::pair{419, false}, std::pair{420, true}}) {
        SCOPED_TRACE(width);
        show(pool, QSize(width, 600), 1, revealProperty);
        ASSERT_TRUE(test::waitUntil([&] { return tiles().size() == 1; }));
        EXPECT_EQ(shows("placeAllLabelled"), labelled);
        EXPECT_EQ(shows("placeAllIcon"), !labelled);
    }
}

TEST_F(UnplacedStudentsPoolViewTest, ADraggedTileDeliversThePupilAndItsCornerToTheDropArea)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    // The drop area stands in for the canvas and just records the drop. A drop event gives the
    // pointer position, so subtracting the hot spot of the drag yields the corner of the tile.
    show(QByteArray(pool)
             + "\nDropArea { objectName: \"target\"; x: 100; y: 50; width: 500; height: 300;"
               " keys: [\"studentId\"]; onDropped: drop => { root.droppedId = drop.source.studentId;"
               " root.corner = Qt.point(drop.x - drop.source.Drag.hotSpot.x,"
               " drop.y - drop.source.Drag.hotSpot.y); drop.accept() } }",
         QSize(800, 600), 1,
         QByteArray(revealProperty) + "\nproperty string droppedId\nproperty point corner: Qt.point(-1, -1)");
    ASSERT_TRUE(test::waitUntil([&] { return tiles().size() == 1; }));
    QQuickItem* tile = tiles().first();
    const QPoint grab(30, 40);
    const QPoint start = tile->mapToScene(QPointF(grab)).toPoint();
    const QPoint end(300, 200);
    QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step) {
        // Multiplying before dividing keeps rounding from adding up, so step 10 lands exactly on
        // the end point. Step 5 is halfway and shows the drag in progress.
        QTest::mouseMove(&view->view(), start + (end - start) * step / 10);
        view->render();
        if (step == 5) {
            EXPECT_TRUE(shows("poolGhost"));
            EXPECT_TRUE(test::waitUntil([&] { return qFuzzyCompare(tile->opacity(), 0.3); }));
        }
    }
    QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, end);
    ASSERT_TRUE(test::waitUntil([&] { return !view->root()->property("droppedId").toString().isEmpty(); }));
    EXPECT_EQ(view->root()->property("droppedId").toString(), anna);
    // The corner of the tile as it hung under the pointer, in the drop area.
    const QPointF grabbed = tile->mapFromScene(QPointF(start));
    // The grabbed point is mapped back from the rounded press position, so it fits what the window
    // really received. With a grab at (30, 40) the corner is (300 - 30 - 100, 200 - 40 - 50) =
    // (170, 110).
    EXPECT_EQ(view->root()->property("corner").toPointF(), QPointF(end) - grabbed - QPointF(100, 50));
    EXPECT_FALSE(shows("poolGhost"));
    // The drop area places nobody, so the tile stays in the pool and has to fade back from 0.3 to
    // full opacity.
    EXPECT_TRUE(test::waitUntil([&] { return qFuzzyCompare(tile->opacity(), 1.0); }));
}

}  // namespace
}  // namespace sorvantik
