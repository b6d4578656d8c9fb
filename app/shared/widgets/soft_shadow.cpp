#include "app/shared/widgets/soft_shadow.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// What a painted shadow depends on: the painter's target and transform, the item's size and look.
struct ShadowKey
{
    QSize target;
    QImage::Format format;
    qreal pixelRatio;
    QTransform transform;
    QSizeF size;
    QRgb color;
    qreal radius;
    qreal blur;

    bool operator==(const ShadowKey&) const = default;
};

// Layers from the blur's outer edge inwards, each adding a share of the colour: a cheap stand-in
// for a Gaussian blur that reads the same at these small sizes.
void paintLayers(QPainter& painter, const ShadowKey& key)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int layers = std::max(1, int(std::ceil(key.blur)));
    QColor layer = QColor::fromRgba(key.color);
    layer.setAlphaF(layer.alphaF() / float(layers));
    painter.setBrush(layer);
    for (int i = 0; i < layers; ++i) {
        const qreal inset = key.blur * (i + 0.5) / layers;
        const qreal spread = key.blur - inset;
        const QRectF area = QRectF(QPointF(0, 0), key.size).adjusted(inset, inset, -inset, -inset);
        if (area.width() <= 0 || area.height() <= 0) {
            break;
        }
        const qreal radius = key.radius + spread;
        painter.drawRoundedRect(area, radius, radius);
    }
}

// The shadows painted last, shared: the cards of a grid have one size and look, so the layers are
// painted once, not once per card in the frame that shows them. Painting runs on the render thread.
QImage sharedShadow(const ShadowKey& key)
{
    constexpr int kKept = 8;
    static QMutex mutex;
    static std::vector<std::pair<ShadowKey, QImage>> painted;
    const QMutexLocker lock(&mutex);
    const auto found =
        std::find_if(painted.begin(), painted.end(), [&key](const auto& entry) { return entry.first == key; });
    if (found != painted.end()) {
        std::rotate(painted.begin(), found, found + 1);
        return painted.front().second;
    }
    QImage image(key.target, key.format);
    image.setDevicePixelRatio(key.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(key.transform);
    paintLayers(painter, key);
    painter.end();
    painted.insert(painted.begin(), {key, image});
    if (painted.size() > kKept) {
        painted.pop_back();
    }
    return image;
}

}  // namespace

void SoftShadow::paint(QPainter* painter)
{
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        return;
    }
    const QPaintDevice* device = painter->device();
    const QImage::Format format = device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->format()
                                                                        : QImage::Format_ARGB32_Premultiplied;
    const ShadowKey key{QSize(device->width(), device->height()),
                        format,
                        device->devicePixelRatio(),
                        painter->transform(),
                        size(),
                        m_color.rgba(),
                        m_radius,
                        m_blur};
    // Over the item's cleared texture, the shared image draws the very pixels the layers would.
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPoint(0, 0), sharedShadow(key));
    painter->restore();
}

}  // namespace sorvantik
