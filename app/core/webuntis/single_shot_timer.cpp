/*
 * Keeps the action beside a single-shot QTimer and empties it before the call, so each start leads
 * to one run at most.
 */
#include "app/core/webuntis/single_shot_timer.h"

namespace sorvantik {

QtSingleShotTimer::QtSingleShotTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The action may stop or restart this timer.
        const std::function<void()> action = std::move(m_action);
        // A moved-from std::function has an unspecified content, so it is cleared explicitly.
        m_action = nullptr;
        if (action) {
            action();
        }
    });
}

void QtSingleShotTimer::start(std::chrono::milliseconds delay, std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(delay);
}

void QtSingleShotTimer::stop()
{
    m_timer.stop();
    m_action = nullptr;
}

}  // namespace sorvantik
