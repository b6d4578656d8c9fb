#include "app/core/router/redirect.h"
#include "app/core/router/router.h"

#include <benchmark/benchmark.h>

#include <QUrl>

namespace sorvantik {
namespace {

// Frames end at once: the benchmark measures the navigation, not a window.
class ImmediateFrames final : public IFrameScheduler
{
public:
    void afterFrame(QObject*, std::function<void()> callback) override { callback(); }
};

// One redirect decision, over locations that reach the different rules.
void resolveRedirectPerCall(benchmark::State& state)
{
    const RedirectInputs inputs{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};
    const QString locations[] = {QStringLiteral("/dashboard/quick-grading"), QStringLiteral("/login?reason=signed_out"),
                                 QStringLiteral("/recovery-check"), QStringLiteral("/web-login")};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolveRedirect(inputs, locations[i++ % 4]));
    }
}
BENCHMARK(resolveRedirectPerCall);

// "/lock" after unlocking, signed in but not onboarded: "/lock" → "/dashboard" → "/onboarding",
// which has a page.
void goThroughTwoRedirectsToAShownPage(benchmark::State& state)
{
    const RedirectInputs inputs{.recoveryVerified = true, .sessionOpen = true};
    Router router([&inputs] { return inputs; }, std::make_shared<ImmediateFrames>());
    router.registerPage(QStringLiteral("OnboardingScreen"), QUrl(QStringLiteral("qrc:/onboarding.qml")));
    for (auto _ : state) {
        router.go(QStringLiteral("/lock"));
    }
    if (router.location() != QStringLiteral("/onboarding")) {
        state.SkipWithError("nicht bei /onboarding angekommen");
    }
}
BENCHMARK(goThroughTwoRedirectsToAShownPage);

}  // namespace
}  // namespace sorvantik
