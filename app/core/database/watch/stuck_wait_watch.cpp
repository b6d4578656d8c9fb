/*
 * Arms a one-shot timer for each wait and warns in the log if the wait is still pending when it
 * fires. Build type and an existing application object decide whether anything is armed at all.
 */
#include "app/core/database/watch/stuck_wait_watch.h"

#include "packages/observability/app_logger.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace sorvantik {

namespace {

constexpr std::chrono::milliseconds kDefaultDelay{5000};
std::atomic<qint64> delayMs{kDefaultDelay.count()};

}  // namespace

void StuckWaitWatch::watch(std::function<bool()> hasEnded, const QString& what)
{
    if (!enabled || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Taken now, because the timer's callback runs from the event loop, where the queuing call is
    // no longer on the stack.
    const StackTrace origin = StackTrace::current(1);
    const auto waited = delay();
    QTimer::singleShot(waited, QCoreApplication::instance(), [hasEnded = std::move(hasEnded), what, origin, waited] {
        if (!hasEnded()) {
            report(what, waited, origin);
        }
    });
}

void StuckWaitWatch::report(const QString& what, std::chrono::milliseconds waited, const StackTrace& origin)
{
    AppLogger::warn(QStringLiteral("%1 wartet seit %2 ms hinter einem laufenden Schreibvorgang – aus dem "
                                   "Schreibvorgang selbst statt über seinen Scope gesendet? Aufgerufen von:\n  %3")
                        .arg(what)
                        .arg(waited.count())
                        .arg(origin.frames().join(QStringLiteral("\n  "))),
                    LogArea::db);
}

std::chrono::milliseconds StuckWaitWatch::delay()
{
    return std::chrono::milliseconds(delayMs.load());
}

void StuckWaitWatch::setDelay(std::chrono::milliseconds delay)
{
    // A delay of 20 ms is stored as 20, while 0 or -1 stores 5000; timers already armed keep
    // theirs.
    delayMs = delay.count() > 0 ? delay.count() : kDefaultDelay.count();
}

}  // namespace sorvantik
