/*
 * Counts the pending writes and lets a caller wait in a nested event loop until the count reaches
 * zero or the time runs out.
 */
#include "app/core/result/serial_writes.h"

#include <QEventLoop>
#include <QTimer>

namespace sorvantik {

PendingViewWrites& PendingViewWrites::instance()
{
    static PendingViewWrites writes;
    return writes;
}

void PendingViewWrites::done()
{
    if (m_count > 0 && --m_count == 0) {
        Q_EMIT drained();
    }
}

bool PendingViewWrites::finish(int timeoutMs)
{
    if (m_count == 0) {
        return true;
    }
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    connect(this, &PendingViewWrites::drained, &loop, &QEventLoop::quit);
    loop.exec();
    // Either the timer or drained may have ended the loop, so the count decides.
    return m_count == 0;
}

}  // namespace sorvantik
