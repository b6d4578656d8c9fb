#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <qqmlregistration.h>

namespace sorvantik {

// The dashes of a rounded outline around `area`: pieces 8 long, 12 apart, each contour from its
// start (offset 0).
QPainterPath dashedOutline(const QRectF& area, double radius = 12, double dash = 8, double gap = 4);

// A dashed outline with rounded corners around the whole item (stroke 2, dash 8, gap 4, radius
// 12); only the colour varies between uses.
class DashedRectPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr double strokeWidth = 2;

    explicit DashedRectPainter(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color;
};

}  // namespace sorvantik
