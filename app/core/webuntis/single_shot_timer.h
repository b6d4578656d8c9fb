#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace sorvantik {

// A timer that runs its action once after a delay, unless stopped first; tests hand in one they
// fire themselves.
class SingleShotTimer
{
public:
    virtual ~SingleShotTimer() = default;
    // Replaces an armed action.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// On the event loop.
class QtSingleShotTimer final : public SingleShotTimer
{
public:
    QtSingleShotTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> action) override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

}  // namespace sorvantik
