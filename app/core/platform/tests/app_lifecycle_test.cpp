/*
 * Checks how window and application facts become one lifecycle state: first the plain derive
 * function on a table, then change reporting through a fake, then a real QWindow taken through
 * show, minimise, restore and hide. The last test needs a window system that grants focus and
 * minimising, and it waits for each state to arrive before making the next change.
 */
#include "app/core/platform/app_lifecycle.h"

#include "tests/support/fake_app_lifecycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace sorvantik;

namespace {

using S = AppLifecycleState;

}  // namespace

TEST(AppLifecycleTest, TheMostWithdrawnFactDecides)
{
    struct Case
    {
        bool visible, minimised, active;
        Qt::ApplicationState app;
        S expected;
    };
    // Being invisible, minimised or in a hidden or suspended application outweighs any focus: the
    // fourth row is active in window and application yet minimised, so it gives hidden. The second
    // row lacks only window focus and gives inactive.
    const Case cases[] = {
        {true, false, true, Qt::ApplicationActive, S::resumed},
        {true, false, false, Qt::ApplicationActive, S::inactive},
        {true, false, true, Qt::ApplicationInactive, S::inactive},
        {true, true, true, Qt::ApplicationActive, S::hidden},
        {false, false, false, Qt::ApplicationActive, S::hidden},
        {true, false, true, Qt::ApplicationHidden, S::hidden},
        {true, false, true, Qt::ApplicationSuspended, S::hidden},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowAppLifecycle::derive(c.visible, c.minimised, c.active, c.app), c.expected)
            << c.visible << c.minimised << c.active << c.app;
    }
}

TEST(AppLifecycleTest, ReportsEachChangeOnceAndInOrder)
{
    test::FakeAppLifecycle lifecycle;
    std::vector<S> heard;
    auto subscription = lifecycle.changes().listen([&](const S& s) { heard.push_back(s); });
    lifecycle.set(S::inactive);
    // Repeating the current state must not be heard: four set calls leave three entries.
    lifecycle.set(S::inactive);
    lifecycle.set(S::hidden);
    lifecycle.set(S::resumed);
    EXPECT_EQ(heard, (std::vector<S>{S::inactive, S::hidden, S::resumed}));
    EXPECT_EQ(lifecycle.state(), S::resumed);
}

TEST(AppLifecycleTest, FollowsTheMainWindow)
{
    QWindow window;
    window.resize(200, 200);
    WindowAppLifecycle lifecycle(window);
    EXPECT_EQ(lifecycle.state(), S::hidden);  // not shown yet

    std::vector<S> heard;
    auto subscription = lifecycle.changes().listen([&](const S& s) { heard.push_back(s); });

    window.show();
    window.requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return lifecycle.state() == S::resumed; }))
        << toString(lifecycle.state()).toStdString();

    window.showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return lifecycle.state() == S::hidden; }));

    window.showNormal();
    window.requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return lifecycle.state() == S::resumed; }));

    window.hide();
    ASSERT_TRUE(test::waitUntil([&] { return lifecycle.state() == S::hidden; }));

    // Shown windows may pass through inactive before they get the focus.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), S::resumed), 2);
    // One for minimising and one for hiding; the hidden state at the start came before the
    // listener and is not counted.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), S::hidden), 2);
    EXPECT_EQ(heard.back(), S::hidden);
}
