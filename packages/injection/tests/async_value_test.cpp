/*
 * Checks how an AsyncValue combines with the state before it. copyWithPrevious is applied in a
 * chain, from data to reloading to failed to retry, so the 7 has to survive three steps. The
 * second test covers states that have no value at all.
 */
#include "packages/core/async/async_value.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvantik {
namespace {

TEST(AsyncValueTest, StatesAndPreviousValue)
{
    const auto data = AsyncValue<int>::data(7);
    EXPECT_FALSE(data.isLoading());
    ASSERT_TRUE(data.hasValue());
    EXPECT_EQ(*data.valueOrNull(), 7);

    const auto reloading = AsyncValue<int>::loading().copyWithPrevious(data);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_EQ(reloading.requireValue(), 7);

    const auto failed =
        AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x"))).copyWithPrevious(reloading);
    EXPECT_TRUE(failed.hasError());
    // Only the value 7 comes over from the previous state, not its loading flag.
    EXPECT_FALSE(failed.isLoading());
    EXPECT_EQ(*failed.valueOrNull(), 7);

    // Loading again after a failure keeps both the old value and the error.
    const auto retry = AsyncValue<int>::loading().copyWithPrevious(failed);
    EXPECT_TRUE(retry.hasError());
    EXPECT_EQ(retry.requireValue(), 7);

    // A data state never takes anything from before.
    EXPECT_EQ(AsyncValue<int>::data(8).copyWithPrevious(failed), AsyncValue<int>::data(8));
}

TEST(AsyncValueTest, RequireValueWithoutValue)
{
    EXPECT_THROW(AsyncValue<int>::loading().requireValue(), StateError);
    const auto failed = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("kaputt")));
    // With an error and no value, requireValue rethrows the stored error; StateError is what plain
    // loading gives.
    EXPECT_THROW(failed.requireValue(), std::runtime_error);
    const QString shown = failed.when([](int) { return QStringLiteral("data"); },
                                      [](std::exception_ptr, const StackTrace&) { return QStringLiteral("error"); },
                                      [] { return QStringLiteral("loading"); });
    EXPECT_EQ(shown, QStringLiteral("error"));
}

}  // namespace
}  // namespace sorvantik
