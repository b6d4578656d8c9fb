/*
 * Collects callbacks and runs them together, triggered by the window's next swapped frame or by
 * the timer, whichever comes first.
 */
#include "app/core/router/frame_scheduler.h"

#include <QQuickWindow>

namespace sorvantik {

WindowFrameScheduler::WindowFrameScheduler(QQuickWindow* window, std::chrono::milliseconds fallback)
    : m_window(window)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallback);
    connect(&m_fallback, &QTimer::timeout, this, &WindowFrameScheduler::runPending);
    if (window) {
        // Queued: the work runs on the main thread after the frame, never inside the render loop.
        connect(window, &QQuickWindow::frameSwapped, this, &WindowFrameScheduler::runPending, Qt::QueuedConnection);
    }
}

void WindowFrameScheduler::afterFrame(QObject* context, std::function<void()> callback)
{
    m_pending.emplace_back(context, std::move(callback));
    if (m_window) {
        m_window->update();
    }
    // A running timer is not restarted, so a steady stream of calls cannot push back work that is
    // already waiting.
    if (!m_fallback.isActive()) {
        m_fallback.start();
    }
}

void WindowFrameScheduler::runPending()
{
    m_fallback.stop();
    // The list is emptied before the callbacks run, because a callback may call afterFrame again.
    // Its work then goes into the new list for a later run and does not disturb this loop.
    auto due = std::move(m_pending);
    m_pending.clear();
    for (auto& [context, callback] : due) {
        if (context) {
            callback();
        }
    }
}

}  // namespace sorvantik
