/*
 * Exercises the stream classes from both ends: values, errors and the end go in through a
 * StreamController or a StreamSink and come out in the callbacks given to listen(). The returned
 * Subscription ties a listener to its scope, so the tests keep it in a variable for as long as
 * they want to hear events. Delivery is expected to be synchronous, as results are checked
 * straight after add() with no event loop in between. The later tests cover lifetimes: listeners
 * that change the stream during an event, and subscriptions that outlive their source.
 */
#include "packages/core/async/stream.h"

#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace sorvantik {
namespace {

TEST(StreamTest, EveryListenerHearsValuesInSubscriptionOrderUntilCancelled)
{
    StreamController<int> source;
    std::vector<QString> heard;
    auto first = source.stream().listen([&](int v) { heard.push_back("a" + QString::number(v)); });
    {
        auto second = source.stream().listen([&](int v) { heard.push_back("b" + QString::number(v)); });
        EXPECT_EQ(source.listenerCount(), 2);
        source.add(1);
    }  // second leaves with its scope
    source.add(2);
    first.cancel();
    first.cancel();  // harmless twice
    source.add(3);
    EXPECT_EQ(heard, (std::vector<QString>{"a1", "b1", "a2"}));
    EXPECT_FALSE(source.hasListener());
}

TEST(StreamTest, ChangesDuringAnEventTakeEffectAsDocumented)
{
    StreamController<int> source;
    std::vector<QString> heard;
    // Both subscriptions are declared before the first listener because its callback captures them
    // by reference. victim is filled in after killer subscribes, so killer is served first.
    Subscription late;
    Subscription victim;
    auto killer = source.stream().listen([&](int v) {
        heard.push_back("killer" + QString::number(v));
        victim.cancel();
        if (!late.isActive()) {
            late = source.stream().listen([&](int w) { heard.push_back("late" + QString::number(w)); });
        }
    });
    victim = source.stream().listen([&](int v) { heard.push_back("victim" + QString::number(v)); });
    source.add(1);
    source.add(2);
    // During event 1, killer cancels victim before its turn, so "victim1" is missing at once. late
    // joins during the same event but hears nothing until event 2, and isActive() keeps it from
    // being subscribed again then.
    EXPECT_EQ(heard, (std::vector<QString>{"killer1", "killer2", "late2"}));
}

TEST(StreamTest, ErrorsDoNotEndTheStreamAndCloseEndsItOnce)
{
    StreamController<int> source;
    int values = 0, errors = 0, dones = 0;
    auto sub = source.stream().listen([&](int) { ++values; },
                                      [&](std::exception_ptr e) {
                                          ++errors;
                                          EXPECT_THROW(std::rethrow_exception(e), std::runtime_error);
                                      },
                                      [&] { ++dones; });
    // An error leaves the subscription in place, so the value 1 still arrives. After close() the
    // value 2 is dropped, and the second close() does not report the end again.
    source.addError(std::make_exception_ptr(std::runtime_error("x")));
    source.add(1);
    source.close();
    source.close();
    source.add(2);
    EXPECT_EQ(values, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(dones, 1);
    EXPECT_TRUE(source.isClosed());

    int lateDone = 0;
    // Listening to a closed stream reports the end before listen() returns. The empty braces stand
    // for no error callback.
    auto late = source.stream().listen([](int) {}, {}, [&] { ++lateDone; });
    EXPECT_EQ(lateDone, 1);
}

TEST(StreamTest, ReplayLastGivesANewListenerTheLatestValueFirst)
{
    StreamController<QString> source(StreamController<QString>::ReplayLast);
    std::vector<QString> heard;
    auto early = source.stream().listen([&](const QString& v) { heard.push_back("early:" + v); });
    source.add("x");
    source.add("y");
    // Subscribing replays "y", the latest value, to the new listener alone; "x" is not repeated
    // and early does not hear "y" twice.
    auto late = source.stream().listen([&](const QString& v) { heard.push_back("late:" + v); });
    source.add("z");
    EXPECT_EQ(heard, (std::vector<QString>{"early:x", "early:y", "late:y", "early:z", "late:z"}));
    EXPECT_EQ(source.last(), QStringLiteral("z"));
}

TEST(StreamTest, ColdStreamRunsItsProducerPerListenerAndCleansUp)
{
    int started = 0, cleaned = 0;
    std::vector<StreamSink<int>> sinks;
    // The producer runs once per listen() call, and the function it returns is its cleanup. The
    // first listener therefore gets 1 * 10 = 10 and the second 2 * 10 = 20, each through its own
    // sink.
    auto stream = Stream<int>::create([&](StreamSink<int> sink) -> std::function<void()> {
        ++started;
        sink.add(started * 10);  // a current value on listening
        sinks.push_back(sink);
        return [&] { ++cleaned; };
    });
    std::vector<int> a, b;
    auto subA = stream.listen([&](int v) { a.push_back(v); });
    auto subB = stream.listen([&](int v) { b.push_back(v); });
    sinks[0].add(11);
    subA.cancel();
    sinks[0].add(12);  // nobody hears it
    EXPECT_FALSE(sinks[0].isListening());
    EXPECT_EQ(a, (std::vector<int>{10, 11}));
    EXPECT_EQ(b, (std::vector<int>{20}));
    EXPECT_EQ(started, 2);
    // Just subA has been cancelled at this point; subB is still listening, so its cleanup has not
    // run.
    EXPECT_EQ(cleaned, 1);
}

TEST(StreamTest, MapTransformsAndForwardsTheEnd)
{
    StreamController<int> source;
    std::vector<QString> heard;
    bool done = false;
    // The temporary streams from stream() and map() are gone after this statement, so the chain
    // has to keep working without them.
    auto sub = source.stream()
                   .map([](int v) { return QString::number(v * 2); })
                   .listen([&](const QString& v) { heard.push_back(v); }, {}, [&] { done = true; });
    source.add(2);
    source.close();
    EXPECT_EQ(heard, (std::vector<QString>{"4"}));
    EXPECT_TRUE(done);
}

TEST(StreamTest, OutlivesItsSourceAndDefaultStreamNeverEmits)
{
    Subscription sub;
    int heard = 0;
    {
        StreamController<int> source;
        sub = source.stream().listen([&](int) { ++heard; });
    }
    sub.cancel();  // source gone: cancelling is still safe
    EXPECT_EQ(heard, 0);

    Stream<int> never;
    // A default stream accepts a listener and reports it as active, though no source stands behind
    // it.
    auto quiet = never.listen([&](int) { ++heard; });
    EXPECT_TRUE(quiet.isActive());
}

TEST(StreamTest, AListenerMayDestroyTheControllerDuringAnEvent)
{
    auto source = std::make_unique<StreamController<int>>();
    int heard = 0;
    auto first = source->stream().listen([&](int) {
        ++heard;
        // The controller is destroyed while its own add() is still on the stack. second still gets
        // the value, which makes heard 2, so delivery has to work on state that outlives the
        // controller.
        source.reset();
    });
    auto second = source->stream().listen([&](int) { ++heard; });
    source->add(1);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(source, nullptr);
}

}  // namespace
}  // namespace sorvantik
