#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QQuickWindow;

namespace sorvantik {

// Runs work right after the frame being drawn now ("after the frame").
class IFrameScheduler
{
public:
    virtual ~IFrameScheduler() = default;
    // The callback runs once, unless `context` is gone by then.
    virtual void afterFrame(QObject* context, std::function<void()> callback) = 0;
};

// After the root window's next swapped frame; a hidden or minimised window draws none, so a
// timer runs the work anyway.
class WindowFrameScheduler final : public QObject, public IFrameScheduler
{
    Q_OBJECT

public:
    explicit WindowFrameScheduler(QQuickWindow* window,
                                  std::chrono::milliseconds fallback = std::chrono::milliseconds(100));

    void afterFrame(QObject* context, std::function<void()> callback) override;

private:
    void runPending();

    QPointer<QQuickWindow> m_window;
    QTimer m_fallback;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pending;
};

}  // namespace sorvantik
