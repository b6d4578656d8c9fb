/*
 * Checks how several async values are joined into one state for a screen. The first test covers
 * which gate decides, the second what makes gates and slices equal, the third which value is
 * displayed. Values that are reloading appear in each of them, because they carry earlier data and
 * must not be treated like a first load.
 */
#include "app/core/utils/async_join.h"
#include "packages/core/app_error.h"

#include <gtest/gtest.h>

#include <QMap>

namespace sorvantik {
namespace {

using Value = AsyncValue<int>;

// Each call makes a new exception object, and exception pointers are equal only when they share
// one, so the tests can tell two failures with the same text apart.
std::exception_ptr failure()
{
    return std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
}

TEST(AsyncJoinTest, JoinsGatesInPriorityOrder)
{
    const StackTrace errorStack = StackTrace::current();
    const std::exception_ptr error = failure();
    const AsyncGate ready = gate(Value::data(1));
    const AsyncGate failed = gate(Value::error(error, errorStack));
    const AsyncGate loading = gate(Value::loading());
    const AsyncGate reloading = gate(Value::loading().copyWithPrevious(Value::data(1)));

    // The error stands between a ready and a loading gate and must win with its own error and
    // stack.
    const auto errorResult = joinAsyncGate({ready, failed, loading});
    ASSERT_TRUE(errorResult);
    EXPECT_TRUE(errorResult->hasError());
    EXPECT_EQ(errorResult->error(), error);
    EXPECT_EQ(errorResult->stackTrace(), errorStack);

    const auto loadingResult = joinAsyncGate({loading, ready});
    ASSERT_TRUE(loadingResult);
    EXPECT_TRUE(loadingResult->isLoading());
    EXPECT_FALSE(loadingResult->hasError());

    // A reload that still has its previous value does not hold the join back, and neither does an
    // empty list. No result means that nothing is in the way.
    EXPECT_FALSE(joinAsyncGate({reloading, ready}));
    EXPECT_FALSE(joinAsyncGate({}));

    // An error without a stack gets the stack of the join.
    const auto bare = joinAsyncGate({gate(Value::error(error))});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->stackTrace().isEmpty());

    // The first error in list order decides.
    const std::exception_ptr second = failure();
    // Both gates failed, so only the identity of the exception shows which one was taken.
    const auto first = joinAsyncGate({gate(Value::error(second)), failed});
    EXPECT_EQ(first->error(), second);
}

TEST(AsyncJoinTest, GatesAndSlicesCompareByValue)
{
    // A gate carries the state without the value, so 1 and 2 give equal gates. Equal gates must
    // also hash alike to work as keys.
    EXPECT_EQ(gate(Value::data(1)), gate(Value::data(2)));
    EXPECT_EQ(qHash(gate(Value::data(1))), qHash(gate(Value::data(2))));
    EXPECT_NE(gate(Value::data(1)), gate(Value::loading()));

    using Lists = QMap<QString, QList<int>>;
    const Lists first{{QStringLiteral("a"), {1, 2}}, {QStringLiteral("b"), {3}}};
    const auto data = AsyncValue<Lists>::data(first);
    EXPECT_EQ(sliceOf(data, QStringLiteral("a")).items, (QList<int>{1, 2}));
    // A key missing from the map gives an empty list, as does a map that has not loaded yet.
    EXPECT_TRUE(sliceOf(data, QStringLiteral("x")).items.isEmpty());
    EXPECT_TRUE(sliceOf(AsyncValue<Lists>::loading(), QStringLiteral("a")).items.isEmpty());

    // While reloading the slice keeps the previous list, and differs from the ready slice only by its gate.
    const auto reloading = AsyncValue<Lists>::loading().copyWithPrevious(data);
    const AsyncSlice<int> kept = sliceOf(reloading, QStringLiteral("a"));
    EXPECT_EQ(kept.items, (QList<int>{1, 2}));
    EXPECT_TRUE(kept.gate.loading);
    EXPECT_NE(kept, sliceOf(data, QStringLiteral("a")));

    // A change elsewhere in the map leaves this slice equal.
    Lists changed = first;
    // The copy detaches on this write, so the earlier data still holds 3 under b.
    changed[QStringLiteral("b")] = {4};
    const auto other = AsyncValue<Lists>::data(changed);
    EXPECT_EQ(sliceOf(other, QStringLiteral("a")), sliceOf(data, QStringLiteral("a")));
    EXPECT_EQ(qHash(sliceOf(other, QStringLiteral("a"))), qHash(sliceOf(data, QStringLiteral("a"))));
    EXPECT_NE(sliceOf(other, QStringLiteral("b")), sliceOf(data, QStringLiteral("b")));
}

TEST(AsyncJoinTest, DisplaysTheValueOrThePreviousOrTheFallback)
{
    // The fallback 0 differs from the stored 3, so a wrongly chosen fallback would show.
    EXPECT_EQ(displayOr(Value::data(3), 0), 3);
    EXPECT_EQ(displayOr(Value::loading().copyWithPrevious(Value::data(3)), 0), 3);
    // A failed reload still displays the value from before the failure.
    EXPECT_EQ(displayOr(Value::error(failure()).copyWithPrevious(Value::data(3)), 0), 3);
    EXPECT_EQ(displayOr(Value::loading(), 7), 7);
    EXPECT_EQ(displayOr(Value::error(failure()), 7), 7);
}

}  // namespace
}  // namespace sorvantik
