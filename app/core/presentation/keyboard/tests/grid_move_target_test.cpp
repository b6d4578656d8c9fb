/*
 * Checks without any QML where gridMoveTarget() leads from a given cell, and what counts as part
 * of the grid. Both tests use one small geometry whose dead cells lie at the edges, next to each
 * other and around a single live cell, so the scans meet gaps as well as dead ends.
 */
#include "app/core/presentation/keyboard/grid_geometry.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>

namespace sorvantik {
namespace {

using Cell = GridCoordinate<int, QString>;

// Four rows, five columns "a" to "e"; the cells listed do not take the focus.
class SmallGeometry final : public GridGeometry<int, QString>
{
public:
    QList<int> rows() const override { return {0, 1, 2, 3}; }
    QList<QString> cols() const override
    {
        return {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                QStringLiteral("e")};
    }
    bool activates(const Cell& cell) const override
    {
        static const std::set<std::pair<int, QString>> dead = {
            {0, QStringLiteral("b")}, {0, QStringLiteral("c")},                            // row 0: a . . d e
            {1, QStringLiteral("a")}, {1, QStringLiteral("e")},                            // row 1: . b c d .
            {2, QStringLiteral("a")}, {2, QStringLiteral("b")}, {2, QStringLiteral("d")},  // row 2: . . c . e
            {2, QStringLiteral("e")},                                                      // (e too)
            {3, QStringLiteral("c")},                                                      // row 3: a b . d e
        };
        // A cell off the grid is not in the set, so 7/a counts as activating here. The empty
        // result expected for it has to come from the row and column lists.
        return !dead.contains({cell.row, cell.col});
    }
};

Cell at(int row, const char* col)
{
    return {row, QString::fromLatin1(col)};
}

TEST(GridMoveTargetTest, ScansByTheMoveSkippingCellsThatDoNotActivate)
{
    const SmallGeometry geometry;
    struct Case
    {
        const char* what;
        Cell from;
        GridMove move;
        // Empty only when the starting cell is off the grid; a move that finds no live cell
        // expects the starting cell itself.
        std::optional<Cell> expected;
    };
    // Down from 1/b, for example, passes the dead 2/b and lands on 3/b, while down from 2/c finds
    // only the dead 3/c and stays. Home and End search from the end of the row inwards: End from
    // 1/b skips the dead 1/e and takes 1/d.
    const Case cases[] = {
        {"right to the neighbour", at(1, "b"), GridMove::right, at(1, "c")},
        {"right over two dead cells", at(0, "a"), GridMove::right, at(0, "d")},
        {"left over two dead cells", at(0, "d"), GridMove::left, at(0, "a")},
        {"right at the last column stays", at(0, "e"), GridMove::right, at(0, "e")},
        {"right with only dead cells beyond stays", at(1, "d"), GridMove::right, at(1, "d")},
        {"left with only dead cells beyond stays", at(1, "b"), GridMove::left, at(1, "b")},
        {"up at the top stays", at(0, "a"), GridMove::up, at(0, "a")},
        {"down at the bottom stays", at(3, "a"), GridMove::down, at(3, "a")},
        {"down over a dead cell", at(1, "b"), GridMove::down, at(3, "b")},
        {"up over a dead cell", at(3, "d"), GridMove::up, at(1, "d")},
        {"down with only a dead cell below stays", at(2, "c"), GridMove::down, at(2, "c")},
        {"home finds the first live cell", at(1, "d"), GridMove::rowStart, at(1, "b")},
        {"end finds the last live cell", at(1, "b"), GridMove::rowEnd, at(1, "d")},
        {"home from the first live cell stays", at(1, "b"), GridMove::rowStart, at(1, "b")},
        {"home in a row with one live cell", at(2, "c"), GridMove::rowStart, at(2, "c")},
        {"end at the last column stays", at(3, "e"), GridMove::rowEnd, at(3, "e")},
        // A cell that does not activate itself still moves by its row and column.
        {"from a dead cell", at(2, "a"), GridMove::right, at(2, "c")},
        {"home from a dead cell lands beyond it", at(0, "c"), GridMove::rowStart, at(0, "a")},
        {"a row off the grid", at(7, "a"), GridMove::right, std::nullopt},
        {"a column off the grid", at(0, "z"), GridMove::rowStart, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridMoveTarget(geometry, c.from, c.move), c.expected) << c.what;
    }
}

TEST(GridMoveTargetTest, ContainsNeedsBothTheRowAndTheColumn)
{
    const SmallGeometry geometry;
    EXPECT_TRUE(geometry.contains(at(3, "e")));
    // 0/b is dead and still contained: belonging to the grid depends on the row and column lists,
    // not on whether the cell activates.
    EXPECT_TRUE(geometry.contains(at(0, "b")));
    // Row 4 and column "f" are the first ones past the edges, each paired with a valid partner, so
    // one valid half is not enough.
    EXPECT_FALSE(geometry.contains(at(4, "a")));
    EXPECT_FALSE(geometry.contains(at(0, "f")));
}

}  // namespace
}  // namespace sorvantik
