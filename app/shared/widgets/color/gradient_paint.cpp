/*
 * Paints a rounded rectangle filled with one colour, a horizontal gradient or a clockwise sweep.
 * Each setter skips equal values, then emits its signal and requests a repaint, and paint()
 * rebuilds shape and gradient from the stored properties.
 */
#include "app/shared/widgets/color/gradient_paint.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sorvantik {

GradientPaint::GradientPaint(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // paint() takes its shape from the item's size, so a change of width or height requests a
    // repaint.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void GradientPaint::setColors(const QVariantList& colors)
{
    if (m_colors == colors) {
        return;
    }
    m_colors = colors;
    Q_EMIT colorsChanged();
    update();
}

void GradientPaint::setSweep(bool sweep)
{
    if (m_sweep == sweep) {
        return;
    }
    m_sweep = sweep;
    Q_EMIT sweepChanged();
    update();
}

void GradientPaint::setRadius(qreal radius)
{
    if (m_radius == radius) {
        return;
    }
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void GradientPaint::paint(QPainter* painter)
{
    if (m_colors.isEmpty() || width() <= 0 || height() <= 0) {
        return;
    }
    const QRectF area(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(area, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // Handled apart because `last` would be 0 and the stop positions below would divide by it.
    if (m_colors.size() == 1) {
        painter->fillPath(shape, m_colors.front().value<QColor>());
        return;
    }
    const qsizetype last = m_colors.size() - 1;
    if (m_sweep) {
        // Qt's conical gradient runs counter-clockwise; the colours go clockwise, so the stops
        // are mirrored.
        QConicalGradient gradient(area.center(), 0);
        for (qsizetype i = 0; i <= last; ++i) {
            // With nine colours, index 2 lands at 1 - 2/8 = 0.75, which is 270° counter-clockwise
            // and so 90° clockwise from the right, at the bottom.
            gradient.setColorAt(1.0 - double(i) / double(last), m_colors[i].value<QColor>());
        }
        painter->fillPath(shape, gradient);
        return;
    }
    QLinearGradient gradient(area.topLeft(), area.topRight());
    for (qsizetype i = 0; i <= last; ++i) {
        // Spreads the stops evenly from 0 to 1: three colours sit at 0, 0.5 and 1.
        gradient.setColorAt(double(i) / double(last), m_colors[i].value<QColor>());
    }
    painter->fillPath(shape, gradient);
}

}  // namespace sorvantik
