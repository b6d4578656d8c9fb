#pragma once

#include "packages/core/time/clock.h"
#include "packages/injection/notifier.h"

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <memory>

namespace sorvantik {

// The app clock: the local time of the replaceable clock, renewed at every full minute. Screens
// that show "now" or "today" watch it instead of asking the system.
class CurrentTimeNotifier final : public Notifier<QDateTime>
{
public:
    static constexpr std::chrono::milliseconds kPeriod{60'000};

    // The period is the minute; tests may shorten it.
    explicit CurrentTimeNotifier(std::chrono::milliseconds period = kPeriod);

    QDateTime build(Ref& ref) override;

    // Milliseconds from this local time to the next full minute (microseconds ignored).
    static int millisToNextMinute(const QTime& time);

private:
    QDateTime localNow() const;
    void firstTick();
    void stop();

    std::chrono::milliseconds m_period;
    std::shared_ptr<const Clock> m_clock;
    QTimer m_firstTick;
    QTimer m_periodic;
};

}  // namespace sorvantik
