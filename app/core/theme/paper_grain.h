#pragma once

#include "app/core/theme/paper_grain_painter.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <qqmlregistration.h>

namespace sorvantik {

// The layer of the paper grain behind every page of the light theme. It keeps the painted image
// of its size and ground and paints again only when either changes; it takes no pointer input.
class PaperGrain : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor ground READ ground WRITE setGround NOTIFY groundChanged)

public:
    explicit PaperGrain(QQuickItem* parent = nullptr);

    QColor ground() const { return toQColor(m_painter.ground()); }
    void setGround(const QColor& ground);
    void paint(QPainter* painter) override;
    // How often the grain image was made: a repaint for other reasons reuses it.
    int imagesMade() const { return m_imagesMade; }

Q_SIGNALS:
    void groundChanged();

private:
    PaperGrainPainter m_painter{0xFFFAF7F2};
    QImage m_image;
    Argb m_imageGround = 0;
    int m_imagesMade = 0;
};

}  // namespace sorvantik
