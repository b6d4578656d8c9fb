/*
 * Gives the server's time: a fixed moment wins over the offset until setOffset() or reset() drops
 * it and the system clock counts again.
 */
#include "server/core/server_clock.h"

namespace sorvantik::server {

Instant ServerClock::now() const
{
    return m_fixed ? *m_fixed : Instant::now().plus(m_offset);
}

void ServerClock::setOffset(std::chrono::milliseconds offset)
{
    m_fixed.reset();
    m_offset = offset;
}

void ServerClock::setFixed(Instant moment)
{
    m_fixed = moment;
}

void ServerClock::reset()
{
    m_fixed.reset();
    m_offset = std::chrono::milliseconds(0);
}

}  // namespace sorvantik::server
