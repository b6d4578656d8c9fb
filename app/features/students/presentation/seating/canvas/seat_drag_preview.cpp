/*
 * Replaces the whole drag state in one step and signals only the parts that differ.
 */
#include "app/features/students/presentation/seating/canvas/seat_drag_preview.h"

namespace sorvantik {

void SeatDragPreview::set(bool colliding, std::optional<QString> id, std::optional<QPointF> livePos)
{
    // Compared before the assignment and signalled after it, so listeners see the complete new
    // state. The first position sends liveChanged and livePosChanged, the next move only
    // livePosChanged.
    const bool idMoved = id != m_id;
    const bool collisionMoved = colliding != m_colliding;
    const bool liveToggled = livePos.has_value() != m_livePos.has_value();
    const bool liveMoved = livePos != m_livePos;
    m_colliding = colliding;
    m_id = std::move(id);
    m_livePos = livePos;
    if (idMoved) {
        Q_EMIT studentIdChanged();
    }
    if (collisionMoved) {
        Q_EMIT collidingChanged();
    }
    if (liveToggled) {
        Q_EMIT liveChanged();
    }
    if (liveMoved) {
        Q_EMIT livePosChanged();
    }
}

}  // namespace sorvantik
