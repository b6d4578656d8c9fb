#include "app/core/session/session_container.h"

#include "app/core/access/access_providers.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/screen_protection_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/session/session_establishment_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

// The root's instance, read now.
template<typename T>
Override handOver(Container& root, const Provider<T>& provider)
{
    return provider.overrideWithValue(root.read(provider));
}

// The root's instance, read when the session first needs it. The root outlives every session.
template<typename T>
Override handOverAtFirstUse(Container& root, const Provider<T>& provider)
{
    return provider.overrideWith([&root, &provider](Ref&) { return root.read(provider); });
}

}  // namespace

std::vector<Override> sessionContainerOverrides(Container& root, SessionKey key)
{
    const auto teardown = root.read(sessionTeardownServiceProvider);
    return {
        isSessionContainerProvider.overrideWithValue(true),
        dekProvider.overrideWithValue(std::move(key)),
        handOver(root, appPrefsProvider),
        sessionTeardownServiceProvider.overrideWithValue(teardown),
        sessionSignInMarkProvider.overrideWithValue(teardown->currentMark()),
        handOver(root, secureStorageProvider),
        handOver(root, apiClientProvider),
        handOver(root, tableAccessProvider),
        handOver(root, localDatabaseHealthProvider),
        handOver(root, keyManagementServiceProvider),
        handOver(root, localVaultServiceProvider),
        handOver(root, secureStorageDurabilityProvider),
        handOver(root, syncRelayProvider),
        handOverAtFirstUse(root, syncClockProvider),
        handOverAtFirstUse(root, syncWatermarksProvider),
        handOverAtFirstUse(root, untisFetchSiteProvider),
        handOverAtFirstUse(root, webLoginChannelFactoryProvider),
        // The window's lifecycle: screens of the session flush their input when the app is hidden.
        handOverAtFirstUse(root, appLifecycleProvider),
        handOver(root, fileDeliveryProvider),
        handOver(root, screenProtectionProvider),
        handOver(root, accessStateProvider),
        handOverAtFirstUse(root, authServiceProvider),
        handOver(root, sessionEstablishmentProvider),
    };
}

SessionContainer buildSessionContainer(Container& root, SessionKey key)
{
    std::vector<Override> overrides = sessionContainerOverrides(root, std::move(key));
    // Screens of the session (leaving by Escape, grid focus) schedule work after the next frame.
    overrides.push_back(handOverAtFirstUse(root, frameSchedulerProvider));
    // The router is the root's: the router view follows its scope into the session, and session
    // pages (the renewal of the recovery words) leave through it.
    overrides.push_back(handOverAtFirstUse(root, routerProvider));
    for (Override& binding : compositionOverrides()) {
        overrides.push_back(std::move(binding));
    }
    for (Override& binding : root.read(featureSessionBindingsProvider)()) {
        overrides.push_back(std::move(binding));
    }
    return std::make_shared<Container>(std::move(overrides));
}

}  // namespace sorvantik
