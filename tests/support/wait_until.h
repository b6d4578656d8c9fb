#pragma once

#include "tests/support/sanitizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace sorvantik::test {

// Runs the event loop until the condition holds or the time is up; answers the condition.
// Generous: a loaded machine running the suite in parallel can take seconds for a page to move in.
// Between looks it sleeps in the event loop: it wakes for every event, and at the latest after a
// few milliseconds for conditions another thread changes without one. (processEvents with a time
// limit never waits, and spinning it took the cores the suite's other programs run on.)
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = hangGuardMs(10000))
{
    QElapsedTimer timer;
    timer.start();
    // The answer is the last evaluation, never a fresh one: a condition that compares with its
    // previous call ("stands still") could fail on a second look after it held.
    bool met = condition();
    if (met) {
        return true;
    }
    QTimer wake;
    wake.start(2);
    while (!met && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Then what that brought on, so the condition is looked at with nothing left pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        met = condition();
    }
    return met;
}

// Runs the event loop for the given time, for what timers and other threads deliver meanwhile.
inline void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

}  // namespace sorvantik::test
