/*
 * Measures two costs of the injection container: reading a provider that is already built, and
 * carrying one state change through a chain of 100 dependent providers. Each benchmark makes its
 * providers first, then a container and a listener, whose subscription is held through the timed
 * loop so the providers stay in use. The providers are declared before the container and so
 * outlive it.
 */
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace sorvantik {
namespace {

class Source final : public Notifier<int>
{
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

// Reading a provider that another one watches and a listener keeps built.
void readWatchedProvider(benchmark::State& state)
{
    Provider<int> base(QStringLiteral("base"), [](Ref&) { return 1; });
    Provider<int> watcher(QStringLiteral("watcher"), [&](Ref& ref) { return ref.watch(base) + 1; });
    Container container;
    auto subscription = container.listen(watcher, [](const int*, const int&) {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.read(base));
    }
}
BENCHMARK(readWatchedProvider);

// One change at the root of a chain of 100 watchers, the last one listened to.
void rebuildChainOf100(benchmark::State& state)
{
    NotifierProvider<Source> source(QStringLiteral("source"), [] { return std::make_shared<Source>(); });
    std::vector<std::unique_ptr<Provider<int>>> chain;
    chain.push_back(
        std::make_unique<Provider<int>>(QStringLiteral("link"), [&](Ref& ref) { return ref.watch(source) + 1; }));
    for (int i = 1; i < 100; ++i) {
        // Takes the address of the provider, not of the unique_ptr: the vector may move its
        // pointers as it grows, while the providers stay where they are.
        const Provider<int>* previous = chain.back().get();
        chain.push_back(std::make_unique<Provider<int>>(QStringLiteral("link"),
                                                        [previous](Ref& ref) { return ref.watch(*previous) + 1; }));
    }
    Container container;
    int last = 0;
    auto subscription = container.listen(*chain.back(), [&](const int*, const int& value) { last = value; });
    const auto notifier = container.notifier(source);
    int round = 0;
    for (auto _ : state) {
        // Each round sets a number not set before, so every set is a real change.
        notifier->set(++round);
        benchmark::DoNotOptimize(last);
    }
    // Each of the 100 links adds 1: after set(1) the first link holds 2 and the last 101, which is
    // round + 100.
    if (last != round + 100) {
        state.SkipWithError("the chain did not rebuild");
    }
}
BENCHMARK(rebuildChainOf100);

}  // namespace
}  // namespace sorvantik
