/*
 * Wires the device lock together: the root-shared vault and biometrics, the controller's provider,
 * and two slots that other code has to bind. A change of the lock flag travels from the vault
 * through StoreFollowsLockFlag into the process-wide store, and from there to the controllers
 * listening to it. The vault therefore needs no reference to a controller, although each
 * controller holds the vault.
 */
#include "app/core/auth/lock_providers.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/unbound_service.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

class StoreFollowsLockFlag final : public ILockFlagListener
{
public:
    // The namespace is spelled out because the bare name would find this member and call itself
    // without end.
    void followLockFlag(bool enabled) override { sorvantik::followLockFlag(enabled); }
};

}  // namespace

const Provider<std::shared_ptr<IBiometricAuthenticator>> biometricAuthenticatorProvider =
    rootShared<std::shared_ptr<IBiometricAuthenticator>>(QStringLiteral("biometricAuthenticatorProvider"),
                                                         [](Ref& ref) -> std::shared_ptr<IBiometricAuthenticator> {
                                                             return std::make_shared<LocalAuthBiometricAuthenticator>(
                                                                 ref.watch(platformEngineProvider).plugins->localAuth);
                                                         });

const Provider<std::shared_ptr<LocalVaultService>> localVaultServiceProvider =
    rootShared<std::shared_ptr<LocalVaultService>>(QStringLiteral("localVaultServiceProvider"), [](Ref& ref) {
        // The listener made here carries no state: followLockFlag() looks the store up at each
        // call, so it also reaches a store put in place by resetDeviceLockStore().
        return std::make_shared<LocalVaultService>(
            ref.watch(keyManagementServiceProvider), ref.watch(secureStorageProvider), ref.watch(appPrefsProvider),
            ref.watch(biometricAuthenticatorProvider), ref.watch(secureStorageDurabilityProvider),
            std::make_shared<StoreFollowsLockFlag>(), ref.watch(clockProvider));
    });

// The factory passes nothing in; the controller gets its vault in build().
const NotifierProvider<DeviceLockController>
    deviceLockControllerProvider(QStringLiteral("deviceLockControllerProvider"),
                                 [] { return std::make_shared<DeviceLockController>(); });

const Provider<std::shared_ptr<ISessionCloser>> sessionCloserProvider =
    unboundProvider<std::shared_ptr<ISessionCloser>>(QStringLiteral("sessionCloserProvider"));

const Provider<std::shared_ptr<INavigator>> navigatorProvider =
    unboundProvider<std::shared_ptr<INavigator>>(QStringLiteral("navigatorProvider"));

}  // namespace sorvantik
