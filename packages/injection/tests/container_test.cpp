/*
 * Checks a Container's rules: when providers build, rebuild and end, who is told, and how failures
 * travel. Providers count builds or record dispose actions in local variables, and the tests drive
 * them through read, listen, invalidate or a notifier's new state. Builds capture those locals and
 * other providers by reference, so these are declared before the container and outlive it.
 * Subscriptions are held in variables for as long as listening matters, because a provider with a
 * listener rebuilds on its own while others wait for a read.
 */
#include "packages/injection/family.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"
#include "packages/injection/uncaught_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace sorvantik {
namespace {

// Starts at 0 on each build and lets a test change the state from outside, as an event would.
class Counter final : public Notifier<int>
{
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

// A small graph: counter <- doubled <- label, with build counts.
struct Graph
{
    int doubledBuilds = 0;
    int labelBuilds = 0;
    NotifierProvider<Counter> counter{QStringLiteral("counter"), [] { return std::make_shared<Counter>(); }};
    // The builds capture this, so a Graph has to stay in place and outlive the containers that
    // build its providers.
    Provider<int> doubled{QStringLiteral("doubled"), [this](Ref& ref) {
                              ++doubledBuilds;
                              return ref.watch(counter) * 2;
                          }};
    Provider<QString> label{QStringLiteral("label"), [this](Ref& ref) {
                                ++labelBuilds;
                                return QString::number(ref.watch(doubled));
                            }};
};

// Rethrows the cause to find its type: an AppError gives its own message, another std::exception
// its what() text, and anything else would leave this function as an exception.
QString causeOf(const ProviderException& error)
{
    try {
        std::rethrow_exception(error.cause());
    } catch (const AppError& cause) {
        return cause.message();
    } catch (const std::exception& cause) {
        return QString::fromUtf8(cause.what());
    }
}

TEST(ContainerTest, ChangeRebuildsTheWatchChainAndNotifiesListeners)
{
    Graph graph;
    Container container;
    std::vector<QString> heard;
    auto subscription = container.listen(graph.label, [&](const QString* previous, const QString& next) {
        heard.push_back((previous ? *previous : QStringLiteral("-")) + u'>' + next);
    });
    EXPECT_EQ(graph.labelBuilds, 1);

    // The 3 becomes 6 in doubled and "6" in label. The listener on label makes both rebuild
    // without a read, and the first value, built inside listen, was not announced.
    container.notifier(graph.counter)->set(3);
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("0>6")});
    EXPECT_EQ(graph.doubledBuilds, 2);
    EXPECT_EQ(graph.labelBuilds, 2);

    // The same state again is no change.
    container.notifier(graph.counter)->set(3);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(graph.labelBuilds, 2);

    // Invalidating a provider rebuilds it and what watched it, not what it watches.
    container.invalidate(graph.doubled);
    EXPECT_EQ(graph.doubledBuilds, 3);
    EXPECT_EQ(graph.labelBuilds, 3);
    EXPECT_EQ(container.read(graph.counter), 3);
}

TEST(ContainerTest, UnlistenedProvidersRebuildOnlyWhenReadAgain)
{
    Graph graph;
    Container container;
    EXPECT_EQ(container.read(graph.label), QStringLiteral("0"));
    container.notifier(graph.counter)->set(5);
    // Nobody listens, so the change builds nothing yet. The next read builds label once, from 5 *
    // 2, and the read after it reuses that value.
    EXPECT_EQ(graph.labelBuilds, 1);
    EXPECT_EQ(container.read(graph.label), QStringLiteral("10"));
    EXPECT_EQ(graph.labelBuilds, 2);
    EXPECT_EQ(container.read(graph.label), QStringLiteral("10"));
    EXPECT_EQ(graph.labelBuilds, 2);
}

TEST(ContainerTest, ReadTakesAValueWithoutDependingOnIt)
{
    Graph graph;
    int builds = 0;
    Provider<int> snapshot(QStringLiteral("snapshot"), [&](Ref& ref) {
        ++builds;
        return ref.read(graph.counter);
    });
    Container container;
    EXPECT_EQ(container.read(snapshot), 0);
    container.notifier(graph.counter)->set(9);
    // The build used read, which records no dependency, so the 9 does not rebuild snapshot; with
    // watch this would be 9 and builds would be 2.
    EXPECT_EQ(container.read(snapshot), 0);
    EXPECT_EQ(builds, 1);
}

TEST(ContainerTest, OverridesByValueAndByBuild)
{
    struct Service
    {
        int id;
    };
    Provider<std::shared_ptr<Service>> service(QStringLiteral("service"),
                                               [](Ref&) { return std::make_shared<Service>(Service{1}); });
    Provider<int> serviceId(QStringLiteral("serviceId"), [&](Ref& ref) { return ref.watch(service)->id; });

    Container root;
    Container other;
    const auto rootInstance = root.read(service);
    // Separate containers build separately.
    EXPECT_NE(other.read(service), rootInstance);

    // A value override hands the very instance over; providers built on it see it.
    Container handedOver({service.overrideWithValue(rootInstance)});
    EXPECT_EQ(handedOver.read(service), rootInstance);

    Container replaced({service.overrideWith([](Ref&) { return std::make_shared<Service>(Service{2}); })});
    // serviceId is not overridden itself; its build watches service and so sees the replacement's
    // id. In root the same provider still gives 1, as an override holds for its own container.
    EXPECT_EQ(replaced.read(serviceId), 2);
    EXPECT_EQ(root.read(serviceId), 1);

    // The later of two overrides of one provider wins.
    Container twice({serviceId.overrideWithValue(7), serviceId.overrideWithValue(8)});
    EXPECT_EQ(twice.read(serviceId), 8);
}

TEST(ContainerTest, FamilyMembersAreIdentifiedByTheirArgument)
{
    int builds = 0;
    Family<Provider<QString>, int> greeting(QStringLiteral("greeting"), [&](Ref&, const int& n) {
        ++builds;
        return QStringLiteral("Hallo %1").arg(n);
    });
    // The family keeps its members, so an equal argument gives the same address, and the address
    // is a provider's identity.
    EXPECT_EQ(&greeting(1), &greeting(1));
    EXPECT_NE(&greeting(1), &greeting(2));

    Container container;
    EXPECT_EQ(container.read(greeting(1)), QStringLiteral("Hallo 1"));
    EXPECT_EQ(container.read(greeting(1)), QStringLiteral("Hallo 1"));
    EXPECT_EQ(container.read(greeting(2)), QStringLiteral("Hallo 2"));
    EXPECT_EQ(builds, 2);

    // Ends member 1 alone: reading member 2 leaves builds at 2, and reading member 1 raises it to
    // 3.
    container.invalidate(greeting(1));
    EXPECT_EQ(container.read(greeting(2)), QStringLiteral("Hallo 2"));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(container.read(greeting(1)), QStringLiteral("Hallo 1"));
    EXPECT_EQ(builds, 3);

    Container other({greeting(2).overrideWithValue(QStringLiteral("Servus"))});
    EXPECT_EQ(other.read(greeting(2)), QStringLiteral("Servus"));
    EXPECT_EQ(other.read(greeting(1)), QStringLiteral("Hallo 1"));
}

TEST(ContainerTest, AutoDisposeLeavesWithItsLastListenerOrWatcher)
{
    std::vector<QString> ended;
    Provider<int> temporary(
        QStringLiteral("temporary"),
        [&](Ref& ref) {
            ref.onDispose([&] { ended.push_back(QStringLiteral("temporary")); });
            return 1;
        },
        Lifetime::autoDispose);
    Provider<bool> useTemporary(QStringLiteral("useTemporary"), [](Ref&) { return true; });
    Provider<int> user(
        QStringLiteral("user"), [&](Ref& ref) { return ref.watch(useTemporary) ? ref.watch(temporary) : 0; },
        Lifetime::autoDispose);

    Container container({useTemporary.overrideWith([](Ref&) { return true; })});
    {
        // Listening builds user, whose watch in turn builds temporary, so both exist without a
        // read.
        auto subscription = container.listen(user, [](const int*, const int&) {});
        EXPECT_TRUE(container.exists(temporary));
        auto second = container.listen(temporary, [](const int*, const int&) {});
        second.cancel();
        // Still watched by user.
        EXPECT_TRUE(container.exists(temporary));
        EXPECT_TRUE(ended.empty());
    }
    // The listener left: user goes, and with it the last watcher of temporary.
    EXPECT_FALSE(container.exists(user));
    EXPECT_FALSE(container.exists(temporary));
    EXPECT_EQ(ended, std::vector<QString>{QStringLiteral("temporary")});

    // A read without listener does not keep it either.
    EXPECT_EQ(container.read(temporary), 1);
    EXPECT_FALSE(container.exists(temporary));
    // The read built temporary a second time and, with nobody to keep it, ended that build at
    // once, which adds the second entry.
    EXPECT_EQ(ended.size(), 2u);
}

TEST(ContainerTest, AutoDisposeWhenARebuildStopsWatching)
{
    Graph graph;
    bool disposed = false;
    Provider<int> temporary(
        QStringLiteral("temporary"),
        [&](Ref& ref) {
            ref.onDispose([&] { disposed = true; });
            return 5;
        },
        Lifetime::autoDispose);
    Provider<int> user(QStringLiteral("user"),
                       [&](Ref& ref) { return ref.watch(graph.counter) == 0 ? ref.watch(temporary) : -1; });
    Container container;
    EXPECT_EQ(container.read(user), 5);
    // user stays built after a plain read, and by watching temporary it keeps that one alive
    // although nobody listens.
    EXPECT_TRUE(container.exists(temporary));
    container.notifier(graph.counter)->set(1);
    // The rebuild happens in this read. It takes the -1 branch without watching temporary, which
    // thereby loses its last watcher.
    EXPECT_EQ(container.read(user), -1);
    EXPECT_TRUE(disposed);
    EXPECT_FALSE(container.exists(temporary));
}

TEST(ContainerTest, DisposalRunsInReverseBuildOrder)
{
    std::vector<QString> order;
    auto tracked = [&](const QString& name) {
        // Copies name, because the parameter is gone when the dispose action runs; order is a
        // local of the test and can be referenced.
        return [&order, name](Ref& ref) { ref.onDispose([&order, name] { order.push_back(name); }); };
    };
    auto trackA = tracked(QStringLiteral("a"));
    auto trackB = tracked(QStringLiteral("b"));
    auto trackC = tracked(QStringLiteral("c"));
    Provider<int> a(QStringLiteral("a"), [&](Ref& ref) {
        trackA(ref);
        return 1;
    });
    Provider<int> b(QStringLiteral("b"), [&](Ref& ref) {
        trackB(ref);
        return ref.watch(a) + 1;
    });
    Provider<int> c(QStringLiteral("c"), [&](Ref& ref) {
        trackC(ref);
        return ref.watch(b) + 1;
    });
    {
        Container container;
        EXPECT_EQ(container.read(c), 3);
        // Invalidation ends the current build of a and of everything that watched it.
        container.invalidate(a);
        EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        order.clear();
        // Builds all three again. The invalidated builds have already run their actions, so
        // without this read the container's end would record nothing.
        EXPECT_EQ(container.read(c), 3);
    }
    // Each build finishes after what it watches, in the order a, b, c. Disposal goes the other
    // way, so a dispose action runs before those of the providers its build watched.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(ContainerTest, ADisposedContainerRefusesReads)
{
    Provider<int> a(QStringLiteral("a"), [](Ref&) { return 1; });
    Container container;
    container.dispose();
    EXPECT_TRUE(container.isDisposed());
    EXPECT_THROW(container.read(a), StateError);
}

TEST(ContainerTest, BuildFailuresAreWrappedOnceAndHealOnRebuild)
{
    bool broken = true;
    Provider<int> source(QStringLiteral("source"), [&](Ref&) {
        if (broken) {
            throw ArgumentError(QStringLiteral("kaputt"));
        }
        return 1;
    });
    Provider<int> user(QStringLiteral("user"), [&](Ref& ref) { return ref.watch(source) + 1; });
    Container container;
    std::exception_ptr heard;
    auto subscription = container.listen(
        user, [](const int*, const int&) {}, [&](std::exception_ptr error) { heard = error; });
    try {
        container.read(user);
        FAIL() << "no failure";
    } catch (const ProviderException& error) {
        // The watcher's failure is the source's own ProviderException, not a wrapper of it.
        EXPECT_EQ(error.providerName(), QStringLiteral("source"));
        EXPECT_EQ(causeOf(error), QStringLiteral("kaputt"));
    }
    broken = false;
    int heardValue = 0;
    auto values = container.listen(user, [&](const int*, const int& value) { heardValue = value; });
    // Clearing broken has no effect by itself; this makes source and its watcher user build again,
    // giving 1 + 1.
    container.invalidate(source);
    EXPECT_EQ(container.read(user), 2);
    EXPECT_EQ(heardValue, 2);
    // The first build failed inside listen, before there was a change to report, and the rebuild
    // succeeds, so the error callback is not called.
    EXPECT_EQ(heard, nullptr);
}

TEST(ContainerTest, ACycleFailsInsteadOfRecursingForever)
{
    struct Cycle
    {
        // The lambda may name b before b is initialised, as it runs only once both members exist.
        Provider<int> a{QStringLiteral("a"), [this](Ref& ref) { return ref.watch(b); }};
        Provider<int> b{QStringLiteral("b"), [this](Ref& ref) { return ref.watch(a); }};
    } cycle;
    Container container;
    // Building a builds b, which watches a while a is still being built.
    EXPECT_THROW(container.read(cycle.a), ProviderException);
}

TEST(ContainerTest, NotifierKeepsItsObjectAcrossRebuildsAndOutlivesItsContainerSafely)
{
    Graph graph;
    std::shared_ptr<Counter> counter;
    {
        Container container;
        counter = container.notifier(graph.counter);
        counter->set(4);
        container.invalidate(graph.counter);
        // Rebuilt: the same object with the state of a new build.
        EXPECT_EQ(container.notifier(graph.counter), counter);
        // The new build returned 0 again, so the 4 is lost although the object is the same.
        EXPECT_EQ(container.read(graph.counter), 0);
    }
    // The container is gone and the test's shared_ptr keeps the notifier alive; the state must
    // still be stored with no provider left to tell.
    counter->set(6);
    EXPECT_EQ(counter->state(), 6);
}

TEST(ContainerTest, ListenerFailuresGoToTheUncaughtHandler)
{
    std::vector<std::exception_ptr> uncaught;
    setUncaughtErrorHandler([&](std::exception_ptr error) { uncaught.push_back(error); });
    Graph graph;
    Container container;
    int later = 0;
    // Registered before other, whose call must still come although this one throws.
    auto failing =
        container.listen(graph.counter, [](const int*, const int&) { throw std::runtime_error("listener"); });
    auto other = container.listen(graph.counter, [&](const int*, const int& value) { later = value; });
    container.notifier(graph.counter)->set(1);
    // The handler refers to the local vector uncaught, so it is removed before that vector goes
    // out of scope.
    setUncaughtErrorHandler({});
    EXPECT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(later, 1);
}

TEST(ContainerTest, FireImmediatelyAndClosedSubscriptions)
{
    Graph graph;
    Container container;
    std::vector<int> heard;
    // The final true asks for a call inside listen itself. There is no earlier value then, so
    // previous is null and next is 0 * 2.
    auto subscription = container.listen(
        graph.doubled,
        [&](const int* previous, const int& next) {
            EXPECT_EQ(previous, nullptr);
            heard.push_back(next);
        },
        {}, true);
    EXPECT_EQ(heard, std::vector<int>{0});
    subscription.cancel();
    // Comes after the cancel, so the 4 that doubled would now give is not heard.
    container.notifier(graph.counter)->set(2);
    EXPECT_EQ(heard, std::vector<int>{0});
}

}  // namespace
}  // namespace sorvantik
