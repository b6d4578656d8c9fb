/*
 * Checks that a system screen counts as open exactly while its action runs, and that screen
 * protection finishes at once here. Gates hold actions open until a test releases them, so the
 * count can be read in between. Actions start under around, and noteReturned begins a new
 * generation whose count earlier screens no longer touch.
 */
#include "app/core/platform/screen_protection.h"
#include "app/core/platform/system_screens.h"
#include "packages/core/app_error.h"

#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// An action that stays open until released.
struct Gate
{
    bool released = false;
    QCoro::Task<int> wait(int value, bool fail)
    {
        while (!released) {
            // Waiting through the event loop lets the test set the flag and await the task on one
            // thread.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        if (fail) {
            throw StateError("abgebrochen");
        }
        co_return value;
    }
};

}  // namespace

TEST(SystemScreensTest, CountsOpenScreensWhileTheirActionRuns)
{
    SystemScreens screens;
    EXPECT_FALSE(screens.anyOpen());

    Gate gate;
    auto running = screens.around<int>([&] { return gate.wait(7, false); });
    // True before anything is awaited, since the task runs eagerly up to the gate's first wait.
    EXPECT_TRUE(screens.anyOpen());
    gate.released = true;
    EXPECT_EQ(test::waitFor(std::move(running)), 7);
    EXPECT_FALSE(screens.anyOpen());

    Gate failing;
    auto failed = screens.around<int>([&] { return failing.wait(0, true); });
    EXPECT_TRUE(screens.anyOpen());
    failing.released = true;
    EXPECT_THROW(test::waitFor(std::move(failed)), StateError);
    EXPECT_FALSE(screens.anyOpen());
}

TEST(SystemScreensTest, AScreenOfAnEarlierGenerationStopsCounting)
{
    SystemScreens screens;
    Gate old;
    auto stale = screens.around<int>([&] { return old.wait(1, false); });
    // Answers the number of the generation that ends: 0 here, then 1 and 2 below.
    EXPECT_EQ(screens.noteReturned(), 0);
    EXPECT_FALSE(screens.anyOpen());

    Gate current;
    auto fresh = screens.around<int>([&] { return current.wait(2, false); });
    old.released = true;
    EXPECT_EQ(test::waitFor(std::move(stale)), 1);
    EXPECT_TRUE(screens.anyOpen());  // the old screen's end leaves the new generation's count alone
    current.released = true;
    EXPECT_EQ(test::waitFor(std::move(fresh)), 2);
    EXPECT_FALSE(screens.anyOpen());

    EXPECT_EQ(screens.noteReturned(), 1);
    EXPECT_EQ(screens.noteReturned(), 2);
}

TEST(ScreenProtectionTest, ApplyCompletesAtOnceForEveryChoice)
{
    PlatformScreenProtection protection;
    for (bool hidden : {false, true}) {
        for (bool blocked : {false, true}) {
            auto task = protection.apply(hidden, blocked);
            // Ready without an event loop turn, so callers never wait.
            EXPECT_TRUE(task.isReady());
        }
    }
}
