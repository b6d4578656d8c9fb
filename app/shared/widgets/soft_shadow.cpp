#include "app/shared/widgets/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sorvantik {

SoftShadow::SoftShadow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    connect(this, &SoftShadow::changed, this, [this] { update(); });
}

void SoftShadow::setColor(const QColor& color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    Q_EMIT changed();
}

void SoftShadow::setRadius(qreal radius)
{
    if (m_radius == radius) {
        return;
    }
    m_radius = radius;
    Q_EMIT changed();
}

void SoftShadow::setBlur(qreal blur)
{
    if (m_blur == blur) {
        return;
    }
    m_blur = blur;
    Q_EMIT changed();
}

void SoftShadow::paint(QPainter* painter)
{
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        return;
    }
    // Layers from the blur's outer edge inwards, each adding a share of the colour: a cheap
    // stand-in for a Gaussian blur that reads the same at these small sizes.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const int layers = std::max(1, int(std::ceil(m_blur)));
    QColor layer = m_color;
    layer.setAlphaF(m_color.alphaF() / float(layers));
    painter->setBrush(layer);
    for (int i = 0; i < layers; ++i) {
        const qreal inset = m_blur * (i + 0.5) / layers;
        const qreal spread = m_blur - inset;
        const QRectF area = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
        if (area.width() <= 0 || area.height() <= 0) {
            break;
        }
        const qreal radius = m_radius + spread;
        painter->drawRoundedRect(area, radius, radius);
    }
}

}  // namespace sorvantik
