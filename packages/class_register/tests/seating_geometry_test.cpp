/*
 * Checks the arithmetic behind the seating plan, from room presets and the snapping grid to
 * overlap, wall placement and the search for a free desk place. The canvas tests then cover the
 * band drawn around the room and the shift that brings a rectangle into view. The calls work on
 * plain numbers and keep no state between them, so the caller has to pass the occupied rectangles
 * to each search.
 */
#include "packages/class_register/seating/seating_canvas.h"
#include "packages/class_register/seating/seating_room.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// An unknown code falls back to M, 1600 by 1000, and case matters: "s" does not mean S. A trailing
// H swaps the sides, so S at 1200 by 800 becomes SH at 800 by 1200.
TEST(SeatingRoomTest, PresetsAreComparedExactly)
{
    struct Case
    {
        const char* code;
        double width;
        double height;
    };
    const Case cases[] = {{"S", 1200, 800},   {"M", 1600, 1000},  {"L", 2200, 1400}, {"SH", 800, 1200},
                          {"MH", 1000, 1600}, {"LH", 1400, 2200}, {"m", 1600, 1000}, {"", 1600, 1000},
                          {"XL", 1600, 1000}, {"s", 1600, 1000}};
    for (const Case& c : cases) {
        const SeatingRoom room = SeatingRoom::byPresetCode(QString::fromLatin1(c.code));
        EXPECT_EQ(room.width(), c.width) << c.code;
        EXPECT_EQ(room.height(), c.height) << c.code;
    }
    // codeFor adds the H for portrait, and sizeCode takes it off again.
    EXPECT_EQ(SeatingRoom::codeFor(true, QStringLiteral("L")), QStringLiteral("LH"));
    EXPECT_EQ(SeatingRoom::codeFor(false, QStringLiteral("S")), QStringLiteral("S"));
    EXPECT_EQ(SeatingRoom::byPresetCode(QStringLiteral("LH")).sizeCode(), QStringLiteral("L"));
    EXPECT_EQ(SeatingRoom::byPresetCode(QStringLiteral("M")).sizeCode(), QStringLiteral("M"));
    EXPECT_TRUE(SeatingRoom::byPresetCode(QStringLiteral("SH")).isPortrait());
}

// The grid step is 20: 30 is 1.5 steps and goes to 40, 29.9 is just below and goes to 20, and -10
// goes to -20.
TEST(SeatingRoomTest, SnapsHalvesAwayFromZeroThenClamps)
{
    EXPECT_EQ(SeatingRoom::snap(30), 40);
    EXPECT_EQ(SeatingRoom::snap(10), 20);
    EXPECT_EQ(SeatingRoom::snap(-10), -20);
    EXPECT_EQ(SeatingRoom::snap(29.9), 20);
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    EXPECT_EQ(room.snapAndClamp(30, 10, 120, 100), QPointF(40, 20));
    // Snapping gives 1600 and 1000; clamping then keeps the whole 120 by 100 rectangle inside, at
    // 1600 - 120 = 1480 and 1000 - 100 = 900. Clamping first could leave a position that snaps
    // back out.
    EXPECT_EQ(room.snapAndClamp(1590, 990, 120, 100), QPointF(1480, 900));
    EXPECT_EQ(room.snapAndClamp(-15, -5, 120, 100), QPointF(0, 0));
}

// The first rectangle ends at x = 120. A neighbour at 115 shares 5 units and is allowed, one at
// 114 shares 6 and overlaps; the same limit holds vertically, and the order of the arguments makes
// no difference.
TEST(SeatingRoomTest, RectanglesOverlapOnlyBeyondFiveUnits)
{
    const SeatRect a{0, 0, 120, 100};
    EXPECT_FALSE(SeatingRoom::overlapsRects(a, SeatRect{115, 0, 120, 100}));
    EXPECT_TRUE(SeatingRoom::overlapsRects(a, SeatRect{114, 0, 120, 100}));
    EXPECT_TRUE(SeatingRoom::overlapsRects(SeatRect{114, 0, 120, 100}, a));
    EXPECT_FALSE(SeatingRoom::overlapsRects(a, SeatRect{0, 95, 120, 100}));
    EXPECT_TRUE(SeatingRoom::overlapsRects(a, SeatRect{0, 94, 120, 100}));
}

// Arguments are width, height, then the point. On side walls the element is turned, so its 28
// units of depth count across the room: 1600 - 28 = 1572. Along the wall it still snaps to the
// grid, 590 becoming 600.
TEST(SeatingRoomTest, WallMountedElementsStickToTheNearestWall)
{
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    EXPECT_EQ(room.snapToWall(160, 28, 800, 450), (WallPlacement{WallSide::top, false, 800, 0}));
    EXPECT_EQ(room.snapToWall(160, 28, 1500, 500), (WallPlacement{WallSide::right, true, 1572, 500}));
    EXPECT_EQ(room.snapToWall(160, 28, 10, 500), (WallPlacement{WallSide::left, true, 0, 500}));
    EXPECT_EQ(room.snapToWall(120, 28, 590, 960), (WallPlacement{WallSide::bottom, false, 600, 972}));
    // The exact middle goes to the bottom wall.
    EXPECT_EQ(room.nearestWall(800, 500), WallSide::bottom);
}

TEST(SeatingRoomTest, FreeSlotsSkipTheBoardAndTheTeachersDesk)
{
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    EXPECT_EQ(room.nextFreeSlot(WallSide::top, {}), QPointF(20, 20));
    // The board covers x 680 to 920 and the desk below it 740 to 860. Candidates advance by 140, a
    // desk of 120 plus a gap of 20, so 580, 720 and 860 would hit the board and the fifth place is
    // 1000.
    QList<SeatRect> occupied{{680, 20, 240, 30}, {740, 80, 120, 70}};
    QList<double> firstRow;
    for (int i = 0; i < 5; ++i) {
        const auto slot = room.nextFreeSlot(WallSide::top, occupied);
        ASSERT_TRUE(slot);
        firstRow.append(slot->x());
        EXPECT_EQ(slot->y(), 20);
        // Each place found has to be added, otherwise the next search would return the same one.
        occupied.append(SeatRect{slot->x(), slot->y(), 120, 100});
    }
    EXPECT_EQ(firstRow, (QList<double>{20, 160, 300, 440, 1000}));

    const SeatingRoom small = SeatingRoom::byPresetCode(QStringLiteral("S"));
    // The search starts beside the given wall: for the bottom, y is 800 - 20 - 100 = 680.
    EXPECT_EQ(small.nextFreeSlot(WallSide::bottom, {}), QPointF(20, 680));
    EXPECT_EQ(small.nextFreeSlot(WallSide::left, {}), QPointF(20, 20));
    EXPECT_EQ(small.nextFreeSlot(WallSide::right, {}), QPointF(1200 - 20 - 120, 20));
    // With the floor fully covered the result is an empty optional, which callers must check.
    EXPECT_FALSE(room.nextFreeSlot(WallSide::top, {SeatRect{0, 0, 1600, 1000}}));
}

// Columns run from 20 to 1420 in steps of 140, as the next would end at 1680, past 1600. Rows run
// from 20 to 860 in steps of 120, as the next would end at 1080, past 1000. That makes 11 times 8,
// or 88.
TEST(SeatingRoomTest, AnEmptyStandardRoomHoldsElevenDesksInEightRows)
{
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    QList<SeatRect> occupied;
    // Ends because every pass occupies one more place until the search comes back empty.
    while (const auto slot = room.nextFreeSlot(WallSide::top, occupied)) {
        occupied.append(SeatRect{slot->x(), slot->y(), 120, 100});
    }
    EXPECT_EQ(occupied.size(), 88);
    EXPECT_EQ(occupied.at(10).x, 1420);
    EXPECT_EQ(occupied.at(11), (SeatRect{20, 140, 120, 100}));
}

// The band of 14 lies on all sides, so 1600 by 1000 becomes 1628 by 1028. Wall elements are moved
// outwards by the same 14, which puts half of a depth of 28 into the band.
TEST(SeatingCanvasTest, FrameAndWallDrawing)
{
    const SeatingCanvas canvas(SeatingRoom::byPresetCode(QStringLiteral("M")));
    EXPECT_EQ(SeatingCanvas::band(), 14);
    EXPECT_EQ(canvas.size(), QSizeF(1628, 1028));
    EXPECT_EQ(SeatingCanvas::toCanvas(QPointF(0, 0)), QPointF(14, 14));
    EXPECT_EQ(SeatingCanvas::wallRenderPos(QPointF(100, 0), QSizeF(160, 28), WallSide::top), QPointF(100, -14));
    EXPECT_EQ(SeatingCanvas::wallRenderPos(QPointF(1572, 40), QSizeF(28, 160), WallSide::right), QPointF(1586, 40));
}

// The margin is 24. A left edge at 10 needs 14 more; a bottom edge at 430 must come up to 400 - 24
// = 376, hence -54.
TEST(SeatingCanvasTest, RevealShiftPansByTheMargin)
{
    const ViewTransform identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(revealShift(SeatRect{100, 100, 50, 50}, QSizeF(400, 400), identity), QPointF(0, 0));
    EXPECT_EQ(revealShift(SeatRect{10, 100, 50, 50}, QSizeF(400, 400), identity), QPointF(14, 0));
    EXPECT_EQ(revealShift(SeatRect{100, 380, 50, 50}, QSizeF(400, 400), identity), QPointF(0, -54));
    // The view is 40 wide and the rectangle 50, so it cannot fit, and no horizontal shift is given
    // although it lies out of sight.
    EXPECT_EQ(revealShift(SeatRect{-100, 100, 50, 50}, QSizeF(40, 400), identity), QPointF(0, 0));
    // Scaled by 2 and panned by (-100, 0): the rectangle lies at 300..400 on screen.
    const ViewTransform zoomed{2, 0, 0, -100, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The right edge sits at 250 * 2 - 100 = 400 and must move to 376, so the shift of -24 is in
    // screen units, not room units.
    EXPECT_EQ(revealShift(SeatRect{200, 20, 50, 50}, QSizeF(400, 400), zoomed), QPointF(-24, 0));
}

}  // namespace
}  // namespace sorvantik
