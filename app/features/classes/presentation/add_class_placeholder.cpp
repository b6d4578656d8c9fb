/*
 * Draws a dashed rounded rectangle as a Qt Quick item. The outline is flattened into polygons, cut
 * into dashes by distance walked along them, and stroked with a solid pen. Setting a new colour
 * schedules a repaint, and each paint rebuilds the dashes from the item's current size.
 */
#include "app/features/classes/presentation/add_class_placeholder.h"

#include <QPainter>

namespace sorvantik {

namespace {

// The piece of one contour (a polygon of the flattened path) from `from` to `to` along it.
QPolygonF pieceOf(const QPolygonF& contour, double from, double to)
{
    // With two segments of length 10, the piece from 8 to 14 takes 8 to 10 from the first and 10
    // to 14 from the second, so a dash bends around the corner.
    QPolygonF piece;
    double walked = 0;
    for (qsizetype i = 1; i < contour.size() && walked < to; ++i) {
        const QPointF a = contour[i - 1];
        const QPointF b = contour[i];
        const double length = QLineF(a, b).length();
        // A segment without length would cause a division by zero below.
        if (length <= 0) {
            continue;
        }
        const double start = std::max(from, walked);
        const double end = std::min(to, walked + length);
        if (start < end) {
            const QPointF p = a + (b - a) * ((start - walked) / length);
            const QPointF q = a + (b - a) * ((end - walked) / length);
            // Neighbouring segments share a point, which is added only once.
            if (piece.isEmpty() || piece.last() != p) {
                piece.append(p);
            }
            piece.append(q);
        }
        walked += length;
    }
    return piece;
}

double lengthOf(const QPolygonF& contour)
{
    double length = 0;
    for (qsizetype i = 1; i < contour.size(); ++i) {
        length += QLineF(contour[i - 1], contour[i]).length();
    }
    return length;
}

}  // namespace

QPainterPath dashedOutline(const QRectF& area, double radius, double dash, double gap)
{
    QPainterPath outline;
    outline.addRoundedRect(area, radius, radius);
    QPainterPath dashes;
    for (const QPolygonF& contour : outline.toSubpathPolygons()) {
        const double length = lengthOf(contour);
        // The sum of dash and gap must be positive, or the loop would not end. The last dash is
        // cut at the contour's end.
        for (double offset = 0; offset < length; offset += dash + gap) {
            const QPolygonF piece = pieceOf(contour, offset, std::min(offset + dash, length));
            if (piece.size() >= 2) {
                dashes.addPolygon(piece);
            }
        }
    }
    return dashes;
}

DashedRectPainter::DashedRectPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DashedRectPainter::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void DashedRectPainter::paint(QPainter* painter)
{
    QPen pen(m_color, strokeWidth);
    // Other cap styles would extend each dash into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(dashedOutline(QRectF(0, 0, width(), height())));
}

}  // namespace sorvantik
