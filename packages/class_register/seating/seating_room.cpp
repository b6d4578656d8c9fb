/*
 * Holds the preset table and the floor geometry: snapping, clamping, wall placement and the search
 * for a free desk slot. Rooms are built only from the table or the 1600 by 1000 fallback, so sizes
 * can be compared exactly. Dragged positions are first rounded to the grid and then clamped, so
 * staying inside the room outranks lying on the grid. The slot search tries fixed positions
 * against the occupied rectangles with the same overlap test that callers can use.
 */
#include "packages/class_register/seating/seating_room.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

struct Preset
{
    const char* code;
    double width;
    double height;
};

constexpr Preset presets[] = {
    {"S", 1200, 800}, {"M", 1600, 1000}, {"L", 2200, 1400}, {"SH", 800, 1200}, {"MH", 1000, 1600}, {"LH", 1400, 2200},
};

// Desks 120 wide at x 0 and x 115 share exactly 5 units and count as apart: 0 + 120 > 115 + 5 is
// false.
constexpr double overlapTolerance = 5;
constexpr double slotGap = 20;

}  // namespace

SeatingRoom SeatingRoom::byPresetCode(const QString& code)
{
    for (const Preset& preset : presets) {
        if (code == QLatin1String(preset.code)) {
            return SeatingRoom(preset.width, preset.height);
        }
    }
    return SeatingRoom(1600, 1000);
}

QString SeatingRoom::codeFor(bool portrait, const QString& baseLetter)
{
    return portrait ? baseLetter + u'H' : baseLetter;
}

QString SeatingRoom::sizeCode() const
{
    // Portrait codes lose their "H" here: 800 by 1200 matches "SH" and yields "S". The orientation
    // has to be read from isPortrait().
    for (const Preset& preset : presets) {
        if (preset.width == m_width && preset.height == m_height) {
            return QString::fromLatin1(preset.code).left(1);
        }
    }
    return QStringLiteral("M");
}

bool SeatingRoom::overlapsRects(const SeatRect& a, const SeatRect& b)
{
    return a.x < b.x + b.w - overlapTolerance && a.x + a.w > b.x + overlapTolerance
           && a.y < b.y + b.h - overlapTolerance && a.y + a.h > b.y + overlapTolerance;
}

double SeatingRoom::snap(double value)
{
    // std::round rounds halves away from zero.
    return std::round(value / grid) * grid;
}

QPointF SeatingRoom::clamp(double x, double y, double w, double h) const
{
    // The element must not be larger than the room, since std::clamp requires an upper bound that
    // is not below the lower one.
    return QPointF(std::clamp(x, 0.0, m_width - w), std::clamp(y, 0.0, m_height - h));
}

QPointF SeatingRoom::snapAndClamp(double x, double y, double w, double h) const
{
    // The result can lie off the grid: with w 90 in a room 1600 wide, x 1515 snaps to 1520 and is
    // then clamped to 1510.
    return clamp(snap(x), snap(y), w, h);
}

WallSide SeatingRoom::nearestWall(double cx, double cy) const
{
    const bool bottomNearer = cy >= m_height - cy;
    const bool rightNearer = cx >= m_width - cx;
    const double dv = std::min(cy, m_height - cy);
    const double dh = std::min(cx, m_width - cx);
    if (dv > dh) {
        return rightNearer ? WallSide::right : WallSide::left;
    }
    return bottomNearer ? WallSide::bottom : WallSide::top;
}

// Picks the wall by the centre of the unrotated element, then snaps only the coordinate along that
// wall; the other one is fixed to the wall. An element of 100 by 28 on the right wall of a room
// 1600 wide gets x 1600 - 28 = 1572.
WallPlacement SeatingRoom::snapToWall(double w, double h, double x, double y) const
{
    const WallSide wall = nearestWall(x + w / 2, y + h / 2);
    switch (wall) {
    case WallSide::top:
    case WallSide::bottom:
        return WallPlacement{wall, false, std::clamp(snap(x), 0.0, m_width - w),
                             wall == WallSide::top ? 0.0 : m_height - h};
    case WallSide::left:
    case WallSide::right:
        break;
    }
    // On a side wall the element lies vertical: h across, w along the wall.
    return WallPlacement{wall, true, wall == WallSide::left ? 0.0 : m_width - h,
                         std::clamp(snap(y), 0.0, m_height - w)};
}

std::optional<QPointF> SeatingRoom::nextFreeSlot(WallSide boardSide, const QList<SeatRect>& occupied) const
{
    // Rows run parallel to the board's wall, so a board on the left or right turns columns of
    // desks into rows. The desk itself is not rotated; only the roles of its width and height
    // swap.
    const bool horizontalRows = boardSide == WallSide::top || boardSide == WallSide::bottom;
    const bool fromFar = boardSide == WallSide::bottom || boardSide == WallSide::right;
    const double rowExtent = horizontalRows ? deskHeight : deskWidth;
    const double inRowExtent = horizontalRows ? deskWidth : deskHeight;
    const double rowSize = horizontalRows ? m_height : m_width;
    const double inRowSize = horizontalRows ? m_width : m_height;
    for (double d = slotGap; d + rowExtent <= rowSize; d += rowExtent + slotGap) {
        // Counts d from the board's wall: with the board at the bottom of a room 1000 high, the
        // first row has y 1000 - 20 - 100 = 880. Within a row the search starts at the low end
        // whichever wall has the board.
        const double row = fromFar ? rowSize - d - rowExtent : d;
        for (double l = slotGap; l + inRowExtent <= inRowSize; l += inRowExtent + slotGap) {
            const SeatRect candidate =
                horizontalRows ? SeatRect{l, row, deskWidth, deskHeight} : SeatRect{row, l, deskWidth, deskHeight};
            const bool taken = std::any_of(occupied.begin(), occupied.end(),
                                           [&](const SeatRect& rect) { return overlapsRects(candidate, rect); });
            if (!taken) {
                return QPointF(candidate.x, candidate.y);
            }
        }
    }
    return std::nullopt;
}

size_t qHash(const SeatingRoom& room, size_t seed)
{
    return qHashMulti(seed, room.width(), room.height(), SeatingRoom::grid);
}

}  // namespace sorvantik
