#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// A rounded rectangle (a circle when the radius is half its size) filled with colours: one colour
// plainly; several left to right, or, with `sweep`, once clockwise around the centre starting at
// the right (the hue circle of the custom colour swatch).
class GradientPaint : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(bool sweep READ sweep WRITE setSweep NOTIFY sweepChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit GradientPaint(QQuickItem* parent = nullptr);

    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    bool sweep() const { return m_sweep; }
    void setSweep(bool sweep);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorsChanged();
    void sweepChanged();
    void radiusChanged();

private:
    QVariantList m_colors;
    bool m_sweep = false;
    qreal m_radius = 0;
};

}  // namespace sorvantik
