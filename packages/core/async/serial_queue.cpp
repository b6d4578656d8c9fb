/*
 * Starts a queue with its turn already open and lets a task wait until a given turn opens.
 */
#include "packages/core/async/serial_queue.h"

#include <QCoroSignal>

namespace sorvantik {

SerialQueue::SerialQueue()
    : m_tail(std::make_shared<detail::QueueTurn>())
{
    m_tail->open();
}

// Holding the turn by value keeps it alive during the wait.
QCoro::Task<void> SerialQueue::waitFor(std::shared_ptr<detail::QueueTurn> turn)
{
    if (!turn->isOpen()) {
        auto opened = qCoro(turn.get(), &detail::QueueTurn::opened);
        co_await opened;
    }
}

}  // namespace sorvantik
