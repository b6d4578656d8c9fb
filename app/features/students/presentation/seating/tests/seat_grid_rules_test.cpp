/*
 * Tests the rules behind the seating grid without opening a window: how free desk positions become
 * rows and columns, how those cells share the available width and height, and how small a cell may
 * get for given fonts. The first two parts run tables of named cases through one function each.
 * The layout part feeds in a hand-made anatomy, so its numbers do not depend on any font. The last
 * part loads the bundled fonts first and rebuilds the expected sizes from Qt's own metrics.
 */
#include "app/core/theme/app_fonts.h"
#include "app/features/students/presentation/seating/grid/seat_cell_metrics.h"
#include "app/features/students/presentation/seating/grid/seat_grid_builder.h"
#include "packages/core/room_element_type.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvantik {
namespace {

using Slots = QList<std::optional<QString>>;

const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));

SeatPositionMap seats(const QList<std::pair<QString, std::optional<XyPos>>>& entries)
{
    // A pupil without a position is inserted too, so the builder meets the id and has to leave it
    // out itself.
    SeatPositionMap map;
    for (const auto& [id, pos] : entries) {
        map.insert(id, pos);
    }
    return map;
}

// Puts the positions first, unlike buildSeatGrid, so that a case without room elements can leave
// out both element maps.
SeatGrid gridOf(const SeatPositionMap& positions, const ElementPositionMap& elements = {},
                const ElementShapeMap& shapes = {})
{
    return buildSeatGrid(elements, shapes, positions, room);
}

Slots row(std::initializer_list<const char*> ids)
{
    Slots slots;
    for (const char* id : ids) {
        // A null pointer stands for a free slot. It needs its own branch because
        // QString::fromLatin1 turns a null pointer into a null string, which would be an occupied
        // slot with an empty id and would not equal std::nullopt.
        slots.append(id == nullptr ? std::nullopt : std::optional<QString>(QString::fromLatin1(id)));
    }
    return slots;
}

TEST(BuildSeatGridTest, RowsAndColumnsClusterAroundTheRunningMean)
{
    struct Case
    {
        const char* name;
        SeatPositionMap positions;
        QList<Slots> rows;
    };
    // The limits are 60 down and 72 across, both inclusive. In the first case the x values 0, 200
    // and 400 lie more than 72 apart and give three columns. In the case that grows every row, x 0
    // and 300 give two columns; a takes the second, b finds nothing free to its right, so a third
    // is added and c's row is padded to three slots.
    const QList<Case> cases = {
        // 50 − 0 ≤ 60 keeps b in row 0; 110 − 25 = 85 > 60 opens row 1.
        {"y 0, 50 and 110",
         seats({{"a", XyPos(0, 0)}, {"b", XyPos(200, 50)}, {"c", XyPos(400, 110)}}),
         {row({"a", "b", nullptr}), row({nullptr, nullptr, "c"})}},
        // Exactly 72 right of the mean of a column stays in that column; its neighbour moves right.
        {"72 from a column's mean",
         seats({{"a", XyPos(0, 0)}, {"b", XyPos(72, 0)}, {"c", XyPos(0, 200)}}),
         {row({"a", "b"}), row({"c", nullptr})}},
        {"73 from a column's mean opens a column",
         seats({{"a", XyPos(0, 0)}, {"b", XyPos(73, 200)}}),
         {row({"a", nullptr}), row({nullptr, "b"})}},
        // Two desks at the same x in one row: the second takes the next free slot to its right; at
        // the end of the row every row gains one.
        {"equal x moves right into the free slot",
         seats({{"a", XyPos(0, 0)}, {"b", XyPos(0, 20)}, {"c", XyPos(300, 200)}}),
         {row({"a", "b"}), row({nullptr, "c"})}},
        {"equal x in the last slot grows every row",
         seats({{"a", XyPos(300, 0)}, {"b", XyPos(300, 20)}, {"c", XyPos(0, 200)}}),
         {row({nullptr, "a", "b"}), row({"c", nullptr, nullptr})}},
        {"unplaced pupils stay out", seats({{"a", std::nullopt}, {"b", XyPos(100, 100)}}), {row({"b"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeatGrid grid = gridOf(c.positions);
        EXPECT_EQ(grid.rows, c.rows);
        // The expected rows of a case all have the same length, so the first one gives the width.
        // A case needs at least one row, since first() must not be called on an empty list.
        EXPECT_EQ(grid.columnCount, c.rows.first().size());
    }
}

TEST(BuildSeatGridTest, NoPlacedSeatsGiveAnEmptyGridThatStillKnowsTheBoard)
{
    ElementPositionMap elements;
    ElementShapeMap shapes;
    // The shared id t ties this position to its shape below. With y at 0 the board lies at the
    // upper edge, hence the expected top wall.
    elements.insert(QStringLiteral("t"), XyPos(300, 0));
    shapes.insert(QStringLiteral("t"), ElementShape{RoomElementType::board(), false});

    // The map holds one pupil without a position, so the grid is empty through filtering and not
    // through missing input.
    const SeatGrid withBoard = gridOf(seats({{"a", std::nullopt}}), elements, shapes);
    EXPECT_TRUE(withBoard.isEmpty());
    EXPECT_EQ(withBoard.columnCount, 0);
    EXPECT_EQ(withBoard.boardSide, WallSide::top);

    const SeatGrid withoutBoard = gridOf(seats({{"a", XyPos(0, 0)}}));
    EXPECT_FALSE(withoutBoard.isEmpty());
    EXPECT_EQ(withoutBoard.boardSide, std::nullopt);
}

// Minimum width 48; minimum heights 66 (comfortable) and 46 (dense).
SeatCellAnatomy sampleAnatomy()
{
    // With the padding that the measuring test below expects, the width is max(40, 30) + 8 = 48,
    // the comfortable height 8 + 14 + 2 × 16 + 12 = 66 with two name lines, and the dense height 4
    // + 14 + 16 + 12 = 46 with one.
    SeatCellAnatomy anatomy;
    anatomy.topInset = 14;
    anatomy.badgeRowWidth = 40;
    anatomy.nameLineHeight = 16;
    anatomy.nameMinWidth = 30;
    anatomy.bottomInset = 12;
    return anatomy;
}

TEST(ComputeSeatGridLayoutTest, CellsShareTheRoomAndKeepTheirMinimum)
{
    // An infinite height cannot be shared out among rows, so the cells must stop at their upper
    // bound instead of growing without end.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int columns;
        bool aboveOrBelow;
        int rows;
        bool side;
        double maxHeight;
        double maxWidth;
        SeatGridLayout expected;
    };
    // Every share first loses 24 of padding and then 4 for each gap between cells. Without a board
    // above, two rows in 200 get (200 − 24 − 4) ÷ 2 = 86; the board costs each of them 13. With no
    // columns there is nothing to divide by, and the cells fall back to both minimums.
    const QList<Case> cases = {
        // (200 − 24 − 4 × 4) ÷ 5 = 32 < 48: the cells keep 48 and the grid scrolls; the height stays
        // at the comfortable minimum, since 1.3 × 48 is less.
        {"narrow window", 5, false, 1, false, 400, 200, {48, 66, SeatCellDensity::comfortable, false}},
        // (300 − 4) ÷ 2 = 148; an unbounded height is comfortable at the upper bound, 92.
        {"unbounded height", 2, false, 3, false, unbounded, 324, {148, 92, SeatCellDensity::comfortable, true}},
        // A side board takes 26 of the width: (274 − 4) ÷ 2 = 135.
        {"board at a side", 2, false, 1, true, unbounded, 324, {135, 92, SeatCellDensity::comfortable, true}},
        // A board above takes 26 of the height: (200 − 24 − 26 − 4) ÷ 2 = 73 ≥ 66.
        {"board above", 2, true, 2, false, 200, 324, {148, 73, SeatCellDensity::comfortable, true}},
        {"no board above", 2, false, 2, false, 200, 324, {148, 86, SeatCellDensity::comfortable, true}},
        // (200 − 24 − 12) ÷ 4 = 41 < 66: dense, held at its minimum of 46.
        {"dense rows", 2, false, 4, false, 200, 324, {148, 46, SeatCellDensity::dense, true}},
        {"no columns", 0, false, 0, false, 200, 324, {48, 66, SeatCellDensity::comfortable, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeatGridLayout layout =
            computeSeatGridLayout(sampleAnatomy(), c.columns, c.aboveOrBelow, c.rows, c.side, c.maxHeight, c.maxWidth);
        EXPECT_DOUBLE_EQ(layout.cellWidth, c.expected.cellWidth);
        EXPECT_DOUBLE_EQ(layout.cellHeight, c.expected.cellHeight);
        EXPECT_EQ(layout.density, c.expected.density);
        EXPECT_EQ(layout.fitsWidth, c.expected.fitsWidth);
    }
}

// Sizes are in pixels, so the metrics do not depend on the screen's point scaling. In Qt 6 weights
// follow the 1 to 1000 scale, where 500 is medium and 700 bold.
QFont roboto(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

TEST(SeatCellAnatomyTest, MeasuresTheBundledFontAndTheWidestFigure)
{
    loadAppFonts();
    const QFont badge = roboto(11, 500);
    const QFont name = roboto(12, 500);
    // Qt silently substitutes another family when a font is missing. The expected and the measured
    // values would then both come from the substitute and could agree without testing Roboto.
    ASSERT_EQ(QFontInfo(badge).family(), QStringLiteral("Roboto"));
    const QFontMetricsF badgeMetrics(badge);
    const QFontMetricsF nameMetrics(name);
    const double dayBadge = badgeMetrics.horizontalAdvance(QStringLiteral("15+")) + 8;

    // Without records no figure is shown, so the badge row is exactly as wide as the day badge.
    const SeatCellAnatomy plain = SeatCellAnatomy::measure(badge, {}, name, 1);
    EXPECT_DOUBLE_EQ(plain.topInset, badgeMetrics.height() + 2);
    EXPECT_DOUBLE_EQ(plain.badgeRowWidth, dayBadge);
    EXPECT_DOUBLE_EQ(plain.nameLineHeight, nameMetrics.height());
    EXPECT_DOUBLE_EQ(plain.nameMinWidth, nameMetrics.horizontalAdvance(QStringLiteral("nnnnn")));
    EXPECT_DOUBLE_EQ(plain.bottomInset, std::max(12.0, QFontMetricsF(roboto(8, 700)).height() + 2));
    EXPECT_DOUBLE_EQ(plain.minWidth(), std::max(plain.badgeRowWidth, plain.nameMinWidth) + 8);
    EXPECT_DOUBLE_EQ(plain.minHeightOf(SeatCellDensity::comfortable),
                     8 + plain.topInset + 2 * plain.nameLineHeight + plain.bottomInset);
    EXPECT_DOUBLE_EQ(plain.minHeightOf(SeatCellDensity::dense),
                     4 + plain.topInset + plain.nameLineHeight + plain.bottomInset);

    // A figure with a symbol needs the symbol and its divider too; the widest figure counts.
    const QList<SeatMetricRecord> records = {{QStringLiteral("2,3"), QStringLiteral("++")},
                                             {QStringLiteral("12,75"), std::nullopt}};
    const double withSymbol = badgeMetrics.horizontalAdvance(QStringLiteral("2,3"))
                              + badgeMetrics.horizontalAdvance(QStringLiteral("++")) + 9 + 8;
    const double withoutSymbol = badgeMetrics.horizontalAdvance(QStringLiteral("12,75")) + 8;
    const SeatCellAnatomy figures = SeatCellAnatomy::measure(badge, records, name, 1);
    // The figure and the day badge stand side by side, so their widths add up, while the records
    // compete and only the widest counts.
    EXPECT_DOUBLE_EQ(figures.badgeRowWidth, std::max(withSymbol, withoutSymbol) + dayBadge);

    // A larger text scale grows the bottom row's own 8 px style with it.
    const SeatCellAnatomy scaled = SeatCellAnatomy::measure(roboto(22, 500), {}, roboto(24, 500), 2);
    EXPECT_DOUBLE_EQ(scaled.bottomInset, std::max(12.0, QFontMetricsF(roboto(16, 700)).height() + 2));
    EXPECT_GT(scaled.minWidth(), plain.minWidth());
}

}  // namespace
}  // namespace sorvantik
