/*
 * Computes the size of a room's drawing frame, the move from floor to canvas coordinates, the
 * drawn position of elements on a wall, and the pan that reveals a rectangle. The band around the
 * floor comes from one value, so size() adds it twice per axis and toCanvas() once. revealShift()
 * stands apart from the class: it maps a canvas rectangle through the viewer's transform and then
 * solves each axis on its own.
 */
#include "packages/class_register/seating/seating_canvas.h"

#include "packages/core/room_element_type.h"

#include <algorithm>

namespace sorvantik {

namespace {

constexpr double revealMargin = 24;

QPointF transformed(const ViewTransform& m, double x, double y)
{
    // The point has z 0, so the third column is left out; a w of 0 leaves the point undivided.
    const double w = m[12] * x + m[13] * y + m[15];
    const double divisor = w == 0 ? 1 : w;
    return QPointF((m[0] * x + m[1] * y + m[3]) / divisor, (m[4] * x + m[5] * y + m[7]) / divisor);
}

double shiftOnAxis(double low, double high, double extent)
{
    if (extent <= 2 * revealMargin) {
        return 0;
    }
    // The low edge is tested first and wins when both edges break the margin. With extent 500, a
    // low of 10 gives 14, and a high of 490 gives 476 - 490 = -14.
    if (low < revealMargin) {
        return revealMargin - low;
    }
    if (high > extent - revealMargin) {
        return (extent - revealMargin) - high;
    }
    return 0;
}

}  // namespace

double SeatingCanvas::band()
{
    return RoomElementType::wallDepth() / 2.0;
}

QSizeF SeatingCanvas::size() const
{
    return QSizeF(m_room.width() + 2 * band(), m_room.height() + 2 * band());
}

QPointF SeatingCanvas::toCanvas(QPointF floor)
{
    return floor + QPointF(band(), band());
}

QPointF SeatingCanvas::wallRenderPos(QPointF position, QSizeF drawnSize, WallSide wall)
{
    switch (wall) {
    case WallSide::top:
        return position - QPointF(0, drawnSize.height() / 2);
    case WallSide::bottom:
        return position + QPointF(0, drawnSize.height() / 2);
    case WallSide::left:
        return position - QPointF(drawnSize.width() / 2, 0);
    case WallSide::right:
        break;
    }
    return position + QPointF(drawnSize.width() / 2, 0);
}

QPointF revealShift(const SeatRect& canvasRect, QSizeF viewport, const ViewTransform& transform)
{
    // All four corners are mapped because a rotating transform can make any of them the outermost.
    const QPointF corners[] = {
        transformed(transform, canvasRect.x, canvasRect.y),
        transformed(transform, canvasRect.x + canvasRect.w, canvasRect.y),
        transformed(transform, canvasRect.x, canvasRect.y + canvasRect.h),
        transformed(transform, canvasRect.x + canvasRect.w, canvasRect.y + canvasRect.h),
    };
    double left = corners[0].x();
    double right = left;
    double top = corners[0].y();
    double bottom = top;
    for (const QPointF& corner : corners) {
        left = std::min(left, corner.x());
        right = std::max(right, corner.x());
        top = std::min(top, corner.y());
        bottom = std::max(bottom, corner.y());
    }
    return QPointF(shiftOnAxis(left, right, viewport.width()), shiftOnAxis(top, bottom, viewport.height()));
}

}  // namespace sorvantik
