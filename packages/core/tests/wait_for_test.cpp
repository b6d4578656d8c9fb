// The tests' wait for a task: every test of a coroutine goes through it, so its own faults would
// show up as someone else's.
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::unique_ptr<int>> valueAfter(std::chrono::milliseconds delay, int value)
{
    if (delay.count() > 0) {
        co_await QCoro::sleepFor(delay);
    }
    co_return std::make_unique<int>(value);
}

QCoro::Task<void> failAfter(std::chrono::milliseconds delay)
{
    if (delay.count() > 0) {
        co_await QCoro::sleepFor(delay);
    }
    throw std::runtime_error("kaputt");
}

// Ends only once the test fires the trigger, a timer set far off: no timing decides the order. Awaited
// as a timer, not through its signal: QCoro hands every argument of a signal on, and the private tag
// of QTimer::timeout comes as a reference to nothing.
QCoro::Task<void> markWhenFired(QTimer* trigger, std::shared_ptr<bool> ended)
{
    co_await *trigger;
    *ended = true;
}

void runLoopFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(WaitForTest, ReturnsTheValueOrRethrowsTheErrorOfATaskThatEndsAtOnceOrLater)
{
    for (const auto delay : {0ms, 5ms}) {
        SCOPED_TRACE(delay.count());
        const std::unique_ptr<int> value = test::waitFor(valueAfter(delay, 7));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, 7);
        try {
            test::waitFor(failAfter(delay));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "kaputt");
        }
    }
}

TEST(WaitForTest, ATaskThatEndsAfterTheTimeOutStillEndsSafely)
{
    const auto ended = std::make_shared<bool>(false);
    QTimer trigger;
    trigger.setSingleShot(true);
    trigger.start(1h);
    try {
        test::waitFor(markWhenFired(&trigger, ended), 10);
        ADD_FAILURE() << "no time-out";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "waitFor: task did not finish in time");
    }
    EXPECT_FALSE(*ended);
    // The task goes on without its waiter and ends while this loop runs; the next wait works.
    trigger.start(0);
    runLoopFor(50ms);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(*test::waitFor(valueAfter(1ms, 3)), 3);
}

}  // namespace
}  // namespace sorvantik
