/*
 * Checks the geometry that places a seating plan in its viewer, with two rooms and numbers worked
 * out by hand. The viewer tests cover fitting a room, deciding when to fit again, bringing a desk
 * into sight, and zooming and panning within limits. They pass plain values to functions that need
 * no viewer object, so they share no state and can run in any order. The last two tests cover
 * where a dragged desk lands and which wall a door or window is drawn on.
 */
#include "app/features/students/presentation/seating/canvas/seating_plan_canvas_model.h"
#include "app/features/students/presentation/seating/canvas/seating_viewer_geometry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

namespace G = SeatingViewerGeometry;

// The canvas is the floor plus 14 on each side: room M has a floor of 1600 by 1000 and a canvas of
// 1628 by 1028, the divisors in the expected values below. Room S gives 1228 by 828.
QSizeF canvasOf(const char* code)
{
    return SeatingCanvas(SeatingRoom::byPresetCode(QString::fromLatin1(code))).size();
}

struct FitCase
{
    // Becomes part of the generated test name, so it must be unique in the list and hold only
    // letters and digits.
    const char* name;
    QSizeF viewport;
    const char* room;
    bool narrow;
    double scale;
    double offsetX;
    double offsetY;
    // The smaller of 0.3 and 0.95 · 0.9 times the tighter of the width and height ratios. On the
    // upright phone the width is tighter: 0.855 · 400 / 1628 = 0.21.
    double minScale;
};

class ViewerFitTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(ViewerFitTest, FitsTheRoomAndBoundsTheZoom)
{
    const FitCase& c = GetParam();
    const std::optional<G::Fit> fit = G::fitRoom(c.viewport, canvasOf(c.room));
    // Ends the test here when there is no fit, because the lines below dereference it.
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->narrow, c.narrow);
    EXPECT_NEAR(fit->scale, c.scale, 0.001);
    EXPECT_NEAR(fit->offsetX, c.offsetX, 0.5);
    EXPECT_NEAR(fit->offsetY, c.offsetY, 0.001);
    EXPECT_NEAR(G::minScale(c.viewport, canvasOf(c.room)), c.minScale, 0.001);
    // A canvas point p is shown at offset + scale · p.
    const QPointF shown = fit->transform().map(QPointF(100, 200));
    EXPECT_NEAR(shown.x(), c.offsetX + c.scale * 100, 0.5);
    EXPECT_NEAR(shown.y(), c.offsetY + c.scale * 200, 0.5);
}

// The wide case traced: 2000 / 1000 is above 1.584, so the height sets the scale, 0.9 · 1000 /
// 1028 = 0.8755. The canvas is then 1425.3 wide and 900 high, which leaves 287.3 at the left and
// 50 at the top.
INSTANTIATE_TEST_SUITE_P(
    Viewports, ViewerFitTest,
    testing::Values(
        // Aspect 1.25 below the canvas's 1.584: the room fills the height from the left edge.
        FitCase{"narrowFillsHeightFromLeftEdge", QSizeF(1000, 800), "M", true, 800.0 / 1028, 0, 0, 0.3},
        FitCase{"wideCentresAtNineTenths", QSizeF(2000, 1000), "M", false, 0.9 * 1000 / 1028,
                (2000 - 1628 * 0.9 * 1000 / 1028) / 2, 50, 0.3},
        // A phone upright: the fit scale is tiny, so the smallest zoom goes below 0.3.
        FitCase{"phoneUpright", QSizeF(400, 800), "M", true, 800.0 / 1028, 0, 0, 0.95 * 0.9 * 400 / 1628},
        // A small room in a large window: 0.3, not 0.95 times the (large) fit scale.
        FitCase{"smallRoomLargeWindow", QSizeF(3000, 2000), "S", false, 0.9 * 2000 / 828,
                (3000 - 1228 * 0.9 * 2000 / 828) / 2, (2000 - 828 * 0.9 * 2000 / 828) / 2, 0.3}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(ViewerGeometryTest, AViewportWithoutAHeightBoundIsNeverFitted)
{
    const QSizeF unbounded(1000, unboundedExtent);
    const QSizeF canvas = canvasOf("M");
    EXPECT_FALSE(G::fitRoom(unbounded, canvas).has_value());
    EXPECT_FALSE(G::fitRoom(QSizeF(0, 800), canvas).has_value());
    // Having no last room normally calls for a first fit, but the endless height comes before
    // that.
    EXPECT_FALSE(G::needsRefit(unbounded, std::nullopt, canvas, std::nullopt));
    // 0.285 is 0.95 · 0.3, so the smallest zoom is defined even where no fit exists.
    EXPECT_NEAR(G::minScale(unbounded, canvas), 0.285, 1e-9);
    // 500 is half the width. An endless height cannot be halved, and the vertical margin is then
    // 400, the same as for a height of 800.
    const QMarginsF margins = G::boundaryMargins(unbounded, false);
    EXPECT_EQ(margins, QMarginsF(500, 400, 500, 400));
    EXPECT_EQ(G::boundaryMargins(QSizeF(1000, 800), false), QMarginsF(500, 400, 500, 400));
    EXPECT_EQ(G::boundaryMargins(QSizeF(1000, 800), true), QMarginsF(48, 48, 48, 48));
}

TEST(ViewerGeometryTest, RefitsOnlyForANewRoomOrATurnOfTheWindow)
{
    const QSizeF m = canvasOf("M");
    const QSizeF s = canvasOf("S");
    struct Case
    {
        const char* name;
        QSizeF viewport;
        // Empty until a room has been fitted.
        std::optional<QSizeF> lastRoom;
        QSizeF room;
        std::optional<QSizeF> lastViewport;
        bool refit;
    };
    // A turn is a change between landscape and portrait. 1600 by 1000 after 1000 by 800 stays
    // landscape and keeps the user's view, while 800 by 1000 does not.
    const Case cases[] = {
        {"first layout", QSizeF(1000, 800), std::nullopt, m, std::nullopt, true},
        {"desktop window enlarged", QSizeF(1600, 1000), m, m, QSizeF(1000, 800), false},
        {"desktop window shrunk", QSizeF(700, 600), m, m, QSizeF(1000, 800), false},
        {"tablet turned to portrait", QSizeF(800, 1000), m, m, QSizeF(1000, 800), true},
        {"room changed", QSizeF(1000, 800), m, s, QSizeF(1000, 800), true},
        {"square counts as portrait", QSizeF(800, 800), m, m, QSizeF(700, 900), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::needsRefit(c.viewport, c.lastRoom, c.room, c.lastViewport), c.refit) << c.name;
    }
}

// A desk is 120 by 100 on the floor, so 60 by 50 at the scale used here. The one at (14, -6)
// starts at 10 + 0.5 · 28 = 24 and 20 + 0.5 · 8 = 24, just on the limit.
TEST(ViewerGeometryTest, RevealMovesOnlyADeskCloserThan24ToAnEdge)
{
    const QSizeF viewport(1000, 800);
    QMatrix4x4 transform;
    // Translating before scaling keeps the offset in viewport units: p lands at (10, 20) + 0.5 ·
    // p. With the calls swapped the offset would be halved too.
    transform.translate(10, 20);
    transform.scale(0.5f, 0.5f);
    // Desk at floor (100, 100): shown from (10 + 0.5·114, 20 + 0.5·114) = (67, 77) to (127, 127).
    EXPECT_FALSE(G::revealDesk(transform, QPointF(100, 100), viewport).has_value());
    // Exactly 24 inside on the left and top: no move either.
    EXPECT_FALSE(G::revealDesk(transform, QPointF(14, -6), viewport).has_value());
    // Desk at floor (1900, 100): its right edge at 10 + 0.5·2034 = 1027 lies past 976.
    const std::optional<QMatrix4x4> moved = G::revealDesk(transform, QPointF(1900, 100), viewport);
    ASSERT_TRUE(moved.has_value());
    // 1027 - 976 = 51 is the least shift that restores the gap of 24. The y offset stays, since 77
    // to 127 is well inside the height.
    EXPECT_NEAR((*moved)(0, 3), 10 - 51, 1e-4);
    EXPECT_NEAR((*moved)(1, 3), 20, 1e-4);
    EXPECT_NEAR((*moved)(0, 0), 0.5, 1e-6) << "the zoom stays";
    // The 16 numbers handed on are row by row: the translation sits at 3 and 7.
    const ViewTransform numbers = G::rowMajor(transform);
    // Exact comparison is possible because 10, 20 and 0.5 have exact float forms.
    EXPECT_EQ(numbers[3], 10);
    EXPECT_EQ(numbers[7], 20);
    EXPECT_EQ(numbers[0], 0.5);
}

TEST(ViewerGeometryTest, ZoomKeepsThePointUnderThePointerAndStaysWithinItsLimits)
{
    const QSizeF viewport(1000, 800);
    const QSizeF canvas = canvasOf("M");
    const QMarginsF margins = G::boundaryMargins(viewport, false);
    QMatrix4x4 start;
    start.translate(100, 50);
    start.scale(1, 1);
    const QPointF focal(400, 300);
    // The canvas point under the pointer is (400 - 100, 300 - 50) = (300, 250). At 1.5 it stays
    // there only if the offset becomes (400 - 450, 300 - 375) = (-50, -75), which the margins
    // allow.
    const QPointF under = start.inverted().map(focal);
    const QMatrix4x4 zoomed = G::zoomAbout(start, focal, 1.5, viewport, canvas, margins, 0.3, G::maxScale);
    EXPECT_NEAR(zoomed(0, 0), 1.5, 1e-6);
    const QPointF after = zoomed.map(under);
    EXPECT_NEAR(after.x(), focal.x(), 1e-3);
    EXPECT_NEAR(after.y(), focal.y(), 1e-3);

    // From scale 1, asking for 10 ends at 2.5 and asking for 0.01 ends at 0.3, the lower limit
    // passed in.
    EXPECT_NEAR(G::zoomAbout(start, focal, 10, viewport, canvas, margins, 0.3, G::maxScale)(0, 0), 2.5, 1e-6);
    EXPECT_NEAR(G::zoomAbout(start, focal, 0.01, viewport, canvas, margins, 0.3, G::maxScale)(0, 0), 0.3, 1e-6);
}

TEST(ViewerGeometryTest, PanningStopsWhereTheMarginEnds)
{
    const QSizeF viewport(1000, 800);
    const QSizeF canvas = canvasOf("M");
    const QMarginsF margins = G::boundaryMargins(viewport, false);
    QMatrix4x4 far;
    far.translate(5000, -5000);
    const QMatrix4x4 clamped = G::clamp(far, viewport, canvas, margins, 0.3, G::maxScale);
    // At scale 1 the left margin (500) may show at most: x ≤ 500; the bottom one (400): y ≥ 800 − 1428.
    EXPECT_NEAR(clamped(0, 3), 500, 1e-3);
    EXPECT_NEAR(clamped(1, 3), 800 - (1028 + 400), 1e-3);
    // Inside the margins nothing moves.
    QMatrix4x4 inside;
    // At scale 1 the offset may run from -1128 to 500 across and from -628 to 400 down. This one
    // lies inside, so the matrix must come back exactly equal.
    inside.translate(-100, -50);
    EXPECT_EQ(G::clamp(inside, viewport, canvas, margins, 0.3, G::maxScale), inside);
}

TEST(CanvasDeskDropTest, ACollidingDropGoesBackToTheStart)
{
    const QPointF start(20, 20);
    const QPointF live(140, 20);
    // The collision flag wins over the live position.
    EXPECT_EQ(SeatingPlanCanvasModel::dropPosition(true, start, live), start);
    EXPECT_EQ(SeatingPlanCanvasModel::dropPosition(false, start, live), live);
    // A press that ends without a move puts the desk down where it was.
    EXPECT_EQ(SeatingPlanCanvasModel::dropPosition(false, start, start), start);
    // Without a live position there is nothing to put down, so the result is empty.
    EXPECT_EQ(SeatingPlanCanvasModel::dropPosition(false, start, std::nullopt), std::nullopt);
}

TEST(CanvasElementWallTest, DoorsAndWindowsAreDrawnOnTheWallNearestTheirCentre)
{
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    // Positions are top left corners. At (300, 0) the centre is (340, 14), 14 from the top wall;
    // at y = 972 it is 986, 14 from the bottom one.
    const QSizeF door(80, 28);
    EXPECT_EQ(SeatingPlanCanvasModel::drawnWall(room, QPointF(300, 0), door), WallSide::top);
    EXPECT_EQ(SeatingPlanCanvasModel::drawnWall(room, QPointF(300, 1000 - 28), door), WallSide::bottom);
    EXPECT_EQ(SeatingPlanCanvasModel::drawnWall(room, QPointF(0, 400), QSizeF(28, 80)), WallSide::left);
    EXPECT_EQ(SeatingPlanCanvasModel::drawnWall(room, QPointF(1600 - 28, 400), QSizeF(28, 80)), WallSide::right);
}

}  // namespace
}  // namespace sorvantik
