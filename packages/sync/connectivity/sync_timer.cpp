#include "packages/sync/connectivity/sync_timer.h"

namespace sorvantik {

QtSyncTimer::QtSyncTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The tick may stop or restart this timer; it runs from a copy.
        const auto tick = m_tick;
        if (tick) {
            tick();
        }
    });
}

void QtSyncTimer::start(std::chrono::milliseconds interval, bool repeating, std::function<void()> tick)
{
    m_timer.stop();
    m_tick = std::move(tick);
    m_timer.setSingleShot(!repeating);
    m_timer.start(interval);
}

void QtSyncTimer::stop()
{
    m_timer.stop();
    m_tick = nullptr;
}

}  // namespace sorvantik
