#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace sorvantik::test {

// Runs the event loop until the condition holds or the time is up; answers the condition.
// Generous: a loaded machine running the suite in parallel can take seconds for a page to move in.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The answer is the last evaluation, never a fresh one: a condition that compares with its
    // previous call ("stands still") could fail on a second look after it held.
    bool met = condition();
    while (!met && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        met = condition();
    }
    return met;
}

}  // namespace sorvantik::test
