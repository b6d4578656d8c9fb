/*
 * Keeps a box's shown value in step with overlapping writes by numbering the changes and counting
 * the open ones.
 */
#include "app/features/grades/presentation/matrix/optimistic_tick.h"

namespace sorvantik {

void OptimisticTick::setStored(bool stored)
{
    if (stored != m_stored) {
        m_stored = stored;
        m_local = stored;
    }
}

int OptimisticTick::change(bool value)
{
    ++m_counter;
    ++m_pending;
    m_local = value;
    return m_counter;
}

void OptimisticTick::settle(int change, bool value, bool ok)
{
    --m_pending;
    if (!ok) {
        m_failedSinceIdle = true;
        // Only the newest change may undo itself: with changes 1 and 2 open, a failure of 1 keeps
        // the value of 2.
        if (change == m_counter) {
            m_local = !value;
        }
    }
    if (m_pending == 0 && m_failedSinceIdle) {
        m_failedSinceIdle = false;
        m_local = m_stored;
    }
}

}  // namespace sorvantik
