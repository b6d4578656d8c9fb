/*
 * Builds the process's router and supplies the state its redirect is decided from. The stores are
 * looked up once, when the router is made, and captured in a closure that questions them again at
 * each call. A changed answer therefore shows at the next redirect, while a store that could not
 * be read at creation stays absent for that router. The remaining steps run in a fixed order:
 * health is followed, pages are registered, then the router starts.
 */
#include "app/core/router/router_providers.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/providers/unbound_service.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/app_logger.h"

#include <QQuickView>

namespace sorvantik {

namespace {

// A redirect input that cannot be read counts as absent (not onboarded, not signed in, …).
template<typename T>
std::shared_ptr<T> readOrNone(Ref& ref, const Provider<std::shared_ptr<T>>& provider)
{
    try {
        return ref.read(provider);
    } catch (...) {
        AppLogger::debug(QStringLiteral("Router: %1 fehlt – gilt als nicht gesetzt").arg(provider.name()), LogArea::ui);
        return nullptr;
    }
}

// A null source and a question that throws both end in false, so with no onboarding store
// `onboarded` is simply false.
template<typename T, typename F>
bool askOrFalse(const std::shared_ptr<T>& source, F question)
{
    if (!source) {
        return false;
    }
    try {
        return question(*source);
    } catch (...) {
        return false;
    }
}

}  // namespace

const Provider<std::shared_ptr<ISessionPresence>> sessionPresenceProvider =
    unboundProvider<std::shared_ptr<ISessionPresence>>(QStringLiteral("sessionPresenceProvider"));

const Provider<std::shared_ptr<IFrameScheduler>> frameSchedulerProvider =
    rootShared<std::shared_ptr<IFrameScheduler>>(QStringLiteral("frameSchedulerProvider"), [](Ref& ref) {
        QQuickWindow* window = nullptr;
        try {
            window = ref.watch(platformEngineProvider).window;
        } catch (...) {
            // Without the host's window only the timer ends a frame.
        }
        return std::make_shared<WindowFrameScheduler>(window);
    });

// The default is a callable that does nothing, not an empty std::function: routerProvider calls it
// unchecked, and calling an empty one throws std::bad_function_call.
const Provider<std::function<void(Router&)>>
    pageRegistrationProvider(QStringLiteral("pageRegistrationProvider"),
                             [](Ref&) { return std::function<void(Router&)>([](Router&) {}); });

const Provider<std::shared_ptr<Router>> routerProvider =
    rootShared<std::shared_ptr<Router>>(QStringLiteral("routerProvider"), [](Ref& ref) {
        const auto health = readOrNone(ref, localDatabaseHealthProvider);
        const auto onboarding = readOrNone(ref, onboardingStoreProvider);
        const auto recovery = readOrNone(ref, recoveryVerifiedStoreProvider);
        const auto session = readOrNone(ref, sessionPresenceProvider);
        // Captured by value: the closure shares ownership of the stores, so they live at least as
        // long as it does. That also covers the raw health pointer passed to followHealth.
        auto inputs = [health, onboarding, recovery, session] {
            return RedirectInputs{
                .databaseFault = health && health->fault().has_value(),
                .deviceLocked = deviceLockedNow(),
                .onboarded = askOrFalse(onboarding, [](const OnboardingStore& s) { return s.isCompleted(); }),
                .recoveryVerified = askOrFalse(recovery, [](const RecoveryVerifiedStore& s) { return s.isVerified(); }),
                .sessionOpen = askOrFalse(session, [](const ISessionPresence& s) { return s.sessionOpen(); }),
                .teardownBegun = askOrFalse(session, [](const ISessionPresence& s) { return s.teardownBegun(); }),
            };
        };
        auto router = std::make_shared<Router>(std::move(inputs), ref.read(frameSchedulerProvider));
        if (health) {
            router->followHealth(health.get());
        }
        // Has to come before start(), which already navigates and needs the components registered
        // by then.
        ref.read(pageRegistrationProvider)(*router);
        router->start();
        return router;
    });

}  // namespace sorvantik
