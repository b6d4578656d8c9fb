/*
 * Queues three coroutine actions on one SerialQueue and checks that they run strictly one after
 * another, and that an exception from one reaches the holder of its own task without stopping the
 * actions behind it. A shared log, written at the start and end of each action, shows the order.
 */
#include "packages/core/app_error.h"
#include "packages/core/async/serial_queue.h"

#include "tests/support/wait_for.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(SerialQueueTest, RunsActionsInOrderAndSurvivesFailures)
{
    SerialQueue queue;
    QStringList log;
    auto step = [&](QString name, int ms, bool fail) {
        // The action runs after step() has returned, so name, ms and fail are copied; just the log
        // is shared by reference.
        return [&log, name, ms, fail]() -> QCoro::Task<int> {
            log << name + ":start";
            co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
            log << name + ":end";
            if (fail) {
                throw StateError(name);
            }
            co_return ms;
        };
    };

    // The first action is the slowest on purpose: with 20 ms against 1 ms, overlapping runs would
    // log "b:end" before "a:end".
    auto a = queue.run<int>(step("a", 20, false));
    EXPECT_TRUE(queue.busy());
    auto b = queue.run<int>(step("b", 1, true));
    auto c = queue.run<int>(step("c", 1, false));

    EXPECT_EQ(test::waitFor(std::move(a)), 20);
    EXPECT_THROW(test::waitFor(std::move(b)), StateError);
    EXPECT_EQ(test::waitFor(std::move(c)), 1);
    EXPECT_FALSE(queue.busy());
    EXPECT_EQ(log, (QStringList{"a:start", "a:end", "b:start", "b:end", "c:start", "c:end"}));
}
