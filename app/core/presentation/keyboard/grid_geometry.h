#pragma once

#include <QList>

#include <optional>

namespace sorvantik {

// The moves of the grid keys, in the order the catalogue lists them.
enum class GridMove { left, right, up, down, rowStart, rowEnd };

struct GridMoveIntent
{
    GridMove move = GridMove::left;
    friend bool operator==(const GridMoveIntent&, const GridMoveIntent&) = default;
};

// A cell of a grid: its row and column, compared by value.
template<typename R, typename C>
struct GridCoordinate
{
    R row{};
    C col{};
    friend bool operator==(const GridCoordinate&, const GridCoordinate&) = default;
};

// The shape of a grid as its user sees it: the rows top to bottom, the columns left to right, and
// which cells can take the grid focus.
template<typename R, typename C>
class GridGeometry
{
public:
    using Cell = GridCoordinate<R, C>;

    virtual ~GridGeometry() = default;
    virtual QList<R> rows() const = 0;
    virtual QList<C> cols() const = 0;
    virtual bool activates(const Cell& cell) const = 0;

    bool contains(const Cell& cell) const { return rows().contains(cell.row) && cols().contains(cell.col); }
};

// Where a move from `from` lands: the first cell in the move's scan that activates; `from` itself
// when the scan runs off the grid; none when `from` is not on the grid. Home and End scan the
// whole row from its ends.
template<typename R, typename C>
std::optional<GridCoordinate<R, C>> gridMoveTarget(const GridGeometry<R, C>& geometry, const GridCoordinate<R, C>& from,
                                                   GridMove move)
{
    const QList<R> rows = geometry.rows();
    const QList<C> cols = geometry.cols();
    const qsizetype ri = rows.indexOf(from.row);
    const qsizetype ci = cols.indexOf(from.col);
    if (ri < 0 || ci < 0) {
        return std::nullopt;
    }
    const bool horizontal =
        move == GridMove::left || move == GridMove::right || move == GridMove::rowStart || move == GridMove::rowEnd;
    const qsizetype count = horizontal ? cols.size() : rows.size();
    qsizetype index = 0;
    qsizetype step = 1;
    switch (move) {
    case GridMove::left:
        index = ci - 1;
        step = -1;
        break;
    case GridMove::right:
        index = ci + 1;
        break;
    case GridMove::up:
        index = ri - 1;
        step = -1;
        break;
    case GridMove::down:
        index = ri + 1;
        break;
    case GridMove::rowStart:
        index = 0;
        break;
    case GridMove::rowEnd:
        index = count - 1;
        step = -1;
        break;
    }
    for (; index >= 0 && index < count; index += step) {
        const GridCoordinate<R, C> cell =
            horizontal ? GridCoordinate<R, C>{from.row, cols[index]} : GridCoordinate<R, C>{rows[index], from.col};
        if (geometry.activates(cell)) {
            return cell;
        }
    }
    return from;
}

}  // namespace sorvantik
