#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace sorvantik {

// A timer of the connectivity manager (retry, heartbeat); tests hand in ones they fire themselves.
class SyncTimer
{
public:
    virtual ~SyncTimer() = default;
    // Replaces a running one.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

using SyncTimerFactory = std::function<std::unique_ptr<SyncTimer>()>;

// On the event loop.
class QtSyncTimer final : public SyncTimer
{
public:
    QtSyncTimer();
    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> tick) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

}  // namespace sorvantik
