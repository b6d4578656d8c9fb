/*
 * Checks that an action run through a command object ends as an outcome value: ok, busy, readonly
 * or failure. A run occupies its key on that object from the call until its action ends, and a
 * second run on an occupied key is turned away without calling its action. The tests start
 * overlapping runs first and drive the event loop afterwards with waitFor, so the order of those
 * lines creates the overlap. Exceptions of the action arrive as outcomes too, and the key must be
 * free again after them.
 */
#include "packages/core/app_error.h"
#include "packages/core/async/commands.h"
#include "packages/core/readonly_mode_exception.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;

// Adds nothing of its own, so the tests exercise the behaviour of the base class.
class ClassCommands : public Commands
{
};

// An action that stays active until the event loop has run for a moment.
auto slowValue(int value, int* calls)
{
    // The counter is captured as a pointer, so the caller's int must outlive the run.
    return [value, calls]() -> QCoro::Task<int> {
        // Counted before the suspension, so the number tells how many actions were started, not
        // how many finished.
        ++*calls;
        co_await QCoro::sleepFor(10ms);
        co_return value;
    };
}

TEST(CommandsTest, OverlappingRunOnTheSameKeyIsBusyAndItsActionNeverRuns)
{
    ClassCommands commands;
    int firstCalls = 0, secondCalls = 0, thirdCalls = 0;
    // The task starts at the call, not when it is awaited, so the key is already taken on the next
    // line.
    auto first = commands.run(slowValue(1, &firstCalls));
    EXPECT_TRUE(commands.isActive(EntrancyKey::shared()));
    // Nothing has driven the event loop yet, so the first action is still asleep when this run
    // asks for the same key.
    auto second = test::waitFor(commands.run(slowValue(2, &secondCalls)));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(second));
    EXPECT_EQ(secondCalls, 0);

    const auto firstOutcome = test::waitFor(std::move(first));
    ASSERT_TRUE(std::holds_alternative<WriteOk<int>>(firstOutcome));
    EXPECT_EQ(std::get<WriteOk<int>>(firstOutcome).value, 1);
    EXPECT_FALSE(commands.isActive(EntrancyKey::shared()));

    const auto third = test::waitFor(commands.run(slowValue(3, &thirdCalls)));
    ASSERT_TRUE(isWriteOk(third));
    EXPECT_EQ(std::get<WriteOk<int>>(third).value, 3);
}

TEST(CommandsTest, DifferentKeysAndDifferentObjectsRunSideBySide)
{
    ClassCommands commands;
    ClassCommands other;
    int calls = 0;
    auto a = commands.run(slowValue(1, &calls), QStringLiteral("check-1:student-1"));
    auto b = commands.run(slowValue(2, &calls), QStringLiteral("check-1:student-2"));
    auto c = commands.run(slowValue(3, &calls));
    auto d = other.run(slowValue(4, &calls));
    // Same object and same key as a, hence busy. c and d both use the default key but on different
    // objects, so they do not block each other, and calls ends at 4 rather than 5.
    auto e = commands.run(slowValue(5, &calls), QStringLiteral("check-1:student-1"));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(e))));
    // Pointers, because tasks can be moved but not copied into the list.
    for (auto* task : {&a, &b, &c, &d}) {
        EXPECT_TRUE(isWriteOk(test::waitFor(std::move(*task))));
    }
    EXPECT_EQ(calls, 4);
}

TEST(CommandsTest, FreshKeysAreNeverBusy)
{
    ClassCommands commands;
    int calls = 0;
    auto a = commands.run(slowValue(1, &calls), EntrancyKey::fresh());
    auto b = commands.run(slowValue(2, &calls), EntrancyKey::fresh());
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(a))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(b))));
    EXPECT_EQ(calls, 2);
}

TEST(CommandsTest, ReadonlyAndFailuresBecomeOutcomesAndReleaseTheKey)
{
    ClassCommands commands;
    const auto readonly = test::waitFor(commands.run([]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw ReadonlyModeException();
    }));
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(readonly));
    EXPECT_FALSE(commands.isActive(EntrancyKey::shared()));

    std::optional<StackTrace> thrownAt;
    const auto failed = test::waitFor(commands.run([&]() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(1ms);
        StateError error(QStringLiteral("Klasse fehlt"));
        // Remembered at construction, so the check below proves that the outcome carries the trace
        // of the error itself and not one taken where it was caught.
        thrownAt = error.stackTrace();
        throw error;
    }));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(failed));
    const auto& failure = std::get<WriteFailure>(failed);
    EXPECT_EQ(failure.stackTrace, *thrownAt);
    EXPECT_THROW(failure.rethrow(), StateError);

    // Anything thrown, also before the first suspension and not derived from AppError.
    const auto plain = test::waitFor(commands.run([]() -> QCoro::Task<void> {
        // The unreachable co_return after the throw makes this lambda a coroutine. Without it the
        // exception would leave the plain function call instead of being stored in the returned
        // task.
        throw 42;
        co_return;
    }));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(plain));
    EXPECT_FALSE(std::get<WriteFailure>(plain).stackTrace.isEmpty());
    EXPECT_THROW(std::get<WriteFailure>(plain).rethrow(), int);

    int calls = 0;
    // An ordinary run on the default key succeeds, so the failures before it have released that
    // key.
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.run(slowValue(7, &calls)))));
}

TEST(CommandsTest, ARunOutlivesItsCommandObject)
{
    int calls = 0;
    auto commands = std::make_unique<ClassCommands>();
    auto running = commands->run(slowValue(9, &calls));
    // The object goes away while the action is still asleep; the rest of the run, including the
    // release of its key, must therefore not depend on it.
    commands.reset();
    const auto outcome = test::waitFor(std::move(running));
    ASSERT_TRUE(isWriteOk(outcome));
    EXPECT_EQ(std::get<WriteOk<int>>(outcome).value, 9);
}

TEST(EntrancyKeyTest, KeysCompareByValue)
{
    EXPECT_EQ(EntrancyKey::shared(), EntrancyKey::shared());
    EXPECT_EQ(EntrancyKey(QStringLiteral("jahr:24/25")), EntrancyKey(QStringLiteral("jahr:24/25")));
    EXPECT_NE(EntrancyKey(QStringLiteral("jahr:24/25")), EntrancyKey(QStringLiteral("jahr:25/26")));
    EXPECT_NE(EntrancyKey(QString()), EntrancyKey::shared());
    EXPECT_NE(EntrancyKey::fresh(), EntrancyKey::fresh());
}

}  // namespace
}  // namespace sorvantik
