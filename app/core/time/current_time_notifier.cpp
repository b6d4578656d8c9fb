/*
 * Holds the local time as state and renews it with two timers: a single shot reaches the next full
 * minute, then a periodic one takes over.
 */
#include "app/core/time/current_time_notifier.h"

#include "app/core/time/time_providers.h"

namespace sorvantik {

CurrentTimeNotifier::CurrentTimeNotifier(std::chrono::milliseconds period)
    : m_period(period)
{
    m_firstTick.setSingleShot(true);
    m_firstTick.setTimerType(Qt::PreciseTimer);
    m_periodic.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_firstTick, &QTimer::timeout, [this] { firstTick(); });
    QObject::connect(&m_periodic, &QTimer::timeout, [this] { setState(localNow()); });
}

QDateTime CurrentTimeNotifier::build(Ref& ref)
{
    m_clock = ref.watch(clockProvider);
    // A rebuild may find timers still running on the earlier schedule.
    stop();
    const QDateTime now = localNow();
    m_firstTick.start(millisToNextMinute(now.time()));
    ref.onDispose([this] { stop(); });
    return now;
}

int CurrentTimeNotifier::millisToNextMinute(const QTime& time)
{
    // At 42 s and 250 ms this gives 17,750. On a full minute it gives 60,000, never 0.
    return 60'000 - time.second() * 1'000 - time.msec();
}

QDateTime CurrentTimeNotifier::localNow() const
{
    return m_clock->now().toDateTime().toLocalTime();
}

void CurrentTimeNotifier::firstTick()
{
    setState(localNow());
    m_periodic.start(m_period);
}

void CurrentTimeNotifier::stop()
{
    m_firstTick.stop();
    m_periodic.stop();
}

}  // namespace sorvantik
