/*
 * Checks how stream and future providers turn events, results and failures into AsyncValues, read
 * through a real Container. The stream tests push events by hand through a StreamController and
 * expect the effect right after the call. The future tests suspend on short timers and use
 * test::waitFor to get past them. Switching a watched notifier or invalidating a provider starts a
 * new build; the tests then check which earlier value stays visible and that the old build no
 * longer delivers.
 */
#include "packages/injection/future_provider.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/stream_provider.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;

// A settable int that picks the stream under test: 0 means first, another value means second.
class Switch final : public Notifier<int>
{
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

TEST(StreamProviderTest, FollowsTheStreamAndKeepsThePreviousValue)
{
    StreamController<int> first;
    StreamController<int> second;
    NotifierProvider<Switch> which(QStringLiteral("which"), [] { return std::make_shared<Switch>(); });
    StreamProvider<int> numbers(QStringLiteral("numbers"),
                                [&](Ref& ref) { return ref.watch(which) == 0 ? first.stream() : second.stream(); });
    Container container;
    std::vector<AsyncValue<int>> heard;
    auto subscription =
        container.listen(numbers, [&](const AsyncValue<int>*, const AsyncValue<int>& next) { heard.push_back(next); });
    EXPECT_TRUE(container.read(numbers).isLoading());
    EXPECT_FALSE(container.read(numbers).hasValue());

    first.add(1);
    EXPECT_EQ(container.read(numbers), AsyncValue<int>::data(1));

    const auto failure = std::make_exception_ptr(std::runtime_error("weg"));
    first.addError(failure);
    const AsyncValue<int> failed = container.read(numbers);
    EXPECT_EQ(failed.error(), failure);
    EXPECT_EQ(*failed.valueOrNull(), 1);

    // A rebuild listens to the new stream, lets go of the old one and keeps showing 1 meanwhile.
    container.notifier(which)->set(1);
    // No read comes in between: the listener makes the container rebuild at once, and the old
    // build's dispose action has cancelled its subscription.
    EXPECT_FALSE(first.hasListener());
    EXPECT_TRUE(second.hasListener());
    EXPECT_TRUE(container.read(numbers).isReloading());
    EXPECT_EQ(container.read(numbers).requireValue(), 1);
    second.add(2);
    // The subscription to first is cancelled, so 99 reaches nobody and 2 stays the latest value.
    first.add(99);
    EXPECT_EQ(container.read(numbers), AsyncValue<int>::data(2));
    // The four calls are data 1, the error keeping 1, the reload keeping 1, and data 2. The
    // initial loading state is not among them.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back(), AsyncValue<int>::data(2));

    container.dispose();
    EXPECT_FALSE(second.hasListener());
}

TEST(StreamProviderTest, AReplayedValueIsTheBuildsOwnResult)
{
    StreamController<QString> source(StreamController<QString>::ReplayLast);
    // Added before anyone listens, so the replayed event must reach the build before the first
    // read returns; that read gives data, not loading.
    source.add(QStringLiteral("schon da"));
    StreamProvider<QString> latest(QStringLiteral("latest"), [&](Ref&) { return source.stream(); });
    Container container;
    EXPECT_EQ(container.read(latest), AsyncValue<QString>::data(QStringLiteral("schon da")));
}

TEST(StreamProviderTest, ValuesWithoutEqualityReachListenersEveryTime)
{
    // Without an operator== two readings cannot be compared, so each event has to count as a
    // change: adding 1 twice gives two calls.
    struct Reading
    {
        int value = 0;
    };
    StreamController<Reading> source;
    StreamProvider<Reading> readings(QStringLiteral("readings"), [&](Ref&) { return source.stream(); });
    Container container;
    int heard = 0;
    auto subscription =
        container.listen(readings, [&](const AsyncValue<Reading>*, const AsyncValue<Reading>&) { ++heard; });
    source.add(Reading{1});
    source.add(Reading{1});
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(container.read(readings).requireValue().value, 1);
}

TEST(StreamProviderTest, AThrowingBuildBecomesAnErrorValue)
{
    StreamProvider<int> broken(QStringLiteral("broken"),
                               [](Ref&) -> Stream<int> { throw StateError(QStringLiteral("nein")); });
    Container container;
    const AsyncValue<int> value = container.read(broken);
    ASSERT_TRUE(value.hasError());
    // The error is the thrown StateError itself, not a ProviderException: the element's build
    // catches it and read returns an error value instead of throwing.
    EXPECT_THROW(std::rethrow_exception(value.error()), StateError);
    EXPECT_FALSE(value.stackTrace().isEmpty());
}

TEST(FutureProviderTest, LoadsThenHoldsTheResult)
{
    FutureProvider<int> answer(QStringLiteral("answer"), [](Ref&) -> QCoro::Task<int> {
        auto pause = QCoro::sleepFor(5ms);
        co_await std::move(pause);
        co_return 42;
    });
    Container container;
    EXPECT_TRUE(container.read(answer).isLoading());
    test::waitFor([&]() -> QCoro::Task<void> {
        // Polls until the result is in, so the test does not rely on the exact 5 ms. The provider
        // stays built between reads, so polling does not restart the task.
        while (container.read(answer).isLoading()) {
            auto pause = QCoro::sleepFor(1ms);
            co_await std::move(pause);
        }
    }());
    EXPECT_EQ(container.read(answer), AsyncValue<int>::data(42));
}

TEST(FutureProviderTest, AFinishedTaskIsTheResultAtOnceAndAStaleResultIsDropped)
{
    int round = 0;
    FutureProvider<int> slow(QStringLiteral("slow"), [&](Ref&) -> QCoro::Task<int> {
        // Each build takes its number before it can suspend: build 1 sleeps and ends with -1,
        // build 2 returns 2 at once.
        const int mine = ++round;
        if (mine == 1) {
            auto pause = QCoro::sleepFor(20ms);
            co_await std::move(pause);
            co_return -1;
        }
        co_return mine;
    });
    Container container;
    EXPECT_TRUE(container.read(slow).isLoading());
    container.invalidate(slow);
    // The second build's task finished without waiting.
    EXPECT_EQ(container.read(slow), AsyncValue<int>::data(2));
    // 40 ms is well past the first task's 20 ms, so its -1 has had time to arrive and must have
    // been dropped.
    test::waitFor(QCoro::sleepFor(40ms));
    EXPECT_EQ(container.read(slow), AsyncValue<int>::data(2));
}

TEST(FutureProviderTest, AFailedTaskKeepsTheEarlierValue)
{
    bool fail = false;
    FutureProvider<int> flaky(QStringLiteral("flaky"), [&](Ref&) -> QCoro::Task<int> {
        auto pause = QCoro::sleepFor(1ms);
        co_await std::move(pause);
        if (fail) {
            throw ArgumentError(QStringLiteral("flaky"));
        }
        co_return 1;
    });
    Container container;
    std::vector<AsyncValue<int>> heard;
    auto subscription =
        container.listen(flaky, [&](const AsyncValue<int>*, const AsyncValue<int>& next) { heard.push_back(next); });
    test::waitFor(QCoro::sleepFor(20ms));
    // Set before the rebuild, whose task reads the flag after its pause. The listener makes that
    // rebuild start without a read.
    fail = true;
    container.invalidate(flaky);
    test::waitFor(QCoro::sleepFor(20ms));
    ASSERT_EQ(heard.size(), 3u);  // data, reloading, error
    EXPECT_TRUE(heard[1].isReloading());
    EXPECT_TRUE(heard[2].hasError());
    EXPECT_EQ(heard[2].requireValue(), 1);
}

}  // namespace
}  // namespace sorvantik
