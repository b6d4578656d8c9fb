/*
 * Stores the point before emitting it, so a listener already finds it in last().
 */
#include "app/features/students/presentation/seating/seat_reveal_channel.h"

namespace sorvantik {

void SeatRevealChannel::publish(double x, double y)
{
    m_last = SeatReveal{QPointF(x, y)};
    Q_EMIT published(m_last->point);
}

}  // namespace sorvantik
