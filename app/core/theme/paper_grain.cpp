/*
 * Shows the grain as a cached image that is rebuilt on demand inside paint.
 */
#include "app/core/theme/paper_grain.h"

#include <QPainter>

namespace sorvantik {

PaperGrain::PaperGrain(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setOpaquePainting(true);
}

void PaperGrain::setGround(const QColor& ground)
{
    // The painter object decides whether the new ground matters; if not, neither signal nor
    // repaint follows.
    const PaperGrainPainter next(ground.rgba());
    if (!next.shouldRepaint(m_painter)) {
        return;
    }
    m_painter = next;
    Q_EMIT groundChanged();
    update();
}

void PaperGrain::paint(QPainter* painter)
{
    const QSize size = QSizeF(width(), height()).toSize();
    // setGround leaves the old image in place, so the ground it was made with is compared here.
    if (m_image.size() != size || m_imageGround != m_painter.ground()) {
        m_image = m_painter.paint(size);
        m_imageGround = m_painter.ground();
        ++m_imagesMade;
    }
    painter->drawImage(QPointF(0, 0), m_image);
}

}  // namespace sorvantik
