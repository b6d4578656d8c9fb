#include "packages/core/serial_queue.h"

#include <QCoroSignal>

namespace sorvantik {

SerialQueue::SerialQueue()
    : m_tail(std::make_shared<detail::QueueTurn>())
{
    m_tail->open();
}

QCoro::Task<void> SerialQueue::waitFor(std::shared_ptr<detail::QueueTurn> turn)
{
    if (!turn->isOpen()) {
        // A named awaiter: GCC 12 may destroy a temporary inside a co_await expression twice.
        auto opened = qCoro(turn.get(), &detail::QueueTurn::opened);
        co_await opened;
    }
}

}  // namespace sorvantik
