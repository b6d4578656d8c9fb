#pragma once

#include "packages/class_register/seating/seating_room.h"

#include <QPointF>
#include <QSizeF>

#include <array>

namespace sorvantik {

// The drawing frame of a room: the floor with a wall band of half the wall depth on every side.
class SeatingCanvas
{
public:
    explicit SeatingCanvas(SeatingRoom room)
        : m_room(room)
    {
    }

    const SeatingRoom& room() const { return m_room; }
    // 14: half the wall depth.
    static double band();
    QSizeF size() const;
    // From floor to canvas coordinates.
    static QPointF toCanvas(QPointF floor);
    // Where a wall-mounted element of drawn size is drawn, in floor coordinates: it straddles
    // the wall line instead of lying inside the floor.
    static QPointF wallRenderPos(QPointF position, QSizeF drawnSize, WallSide wall);

private:
    SeatingRoom m_room;
};

// A viewer transform as its 16 numbers, row by row; a point is (x, y, 0, 1).
using ViewTransform = std::array<double, 16>;

// The pan that brings a canvas rectangle into view with a margin of 24; (0, 0) when it is
// already inside, and 0 on an axis whose viewport is 48 or less.
QPointF revealShift(const SeatRect& canvasRect, QSizeF viewport, const ViewTransform& transform);

}  // namespace sorvantik
