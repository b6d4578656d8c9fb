#include "app/core/database/write/db_write_queue.h"

namespace sorvantik {

DbWriteQueue::Turn::~Turn()
{
    if (!m_state) {
        return;
    }
    if (m_state->waiting.empty()) {
        m_state->busy = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the next waiter.
    const auto next = m_state->waiting.front();
    m_state->waiting.pop_front();
    ++m_state->passed;
    postResume(next);
}

}  // namespace sorvantik
