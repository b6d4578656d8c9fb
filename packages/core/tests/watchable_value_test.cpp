/*
 * Checks how WatchableValue calls its listeners: in the order they were added, once per
 * registration, and only when the value differs. The listeners record or count their calls in
 * locals captured by reference.
 */
#include "packages/core/async/watchable_value.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace sorvantik {
namespace {

TEST(WatchableValueTest, NotifiesInOrderOnlyOnChange)
{
    WatchableValue<QString> value(QStringLiteral("full"));
    std::vector<QString> calls;
    auto a = WatchableValue<QString>::makeListener([&] { calls.push_back("a:" + value.value()); });
    auto b = WatchableValue<QString>::makeListener([&] { calls.push_back("b:" + value.value()); });
    value.addListener(a);
    value.addListener(b);
    value.addListener(a);  // twice: called twice
    value.setValue(QStringLiteral("full"));
    EXPECT_TRUE(calls.empty());
    value.setValue(QStringLiteral("readonly"));
    EXPECT_EQ(calls, (std::vector<QString>{"a:readonly", "b:readonly", "a:readonly"}));

    calls.clear();
    // The list goes from a, b, a to b, a, so b is now called first.
    value.removeListener(a);  // first occurrence only
    value.setValue(QStringLiteral("full"));
    EXPECT_EQ(calls, (std::vector<QString>{"b:full", "a:full"}));
}

TEST(WatchableValueTest, ChangesOfTheListDuringNotificationCountFromTheNextChange)
{
    WatchableValue<int> value(0);
    int selfCalls = 0, addedCalls = 0;
    auto added = WatchableValue<int>::makeListener([&] { ++addedCalls; });
    // Declared before it is assigned because the lambda captures it by reference to remove itself.
    WatchableValue<int>::Listener self;
    self = WatchableValue<int>::makeListener([&] {
        ++selfCalls;
        value.removeListener(self);
        value.addListener(added);
    });
    value.addListener(self);
    value.setValue(1);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 0);
    // The first change removed self and registered added, so only added runs now.
    value.setValue(2);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 1);
}

}  // namespace
}  // namespace sorvantik
