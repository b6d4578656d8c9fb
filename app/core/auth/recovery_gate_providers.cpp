/*
 * Builds the verified-words store and the gate service that uses it, handing the service a way to
 * fetch the data key instead of the key.
 */
#include "app/core/auth/recovery_gate_providers.h"

#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<RecoveryVerifiedStore>>
    recoveryVerifiedStoreProvider(QStringLiteral("recoveryVerifiedStoreProvider"), [](Ref& ref) {
        return std::make_shared<RecoveryVerifiedStore>(ref.watch(appPrefsProvider));
    });

const Provider<std::shared_ptr<RecoveryGateService>>
    recoveryGateServiceProvider(QStringLiteral("recoveryGateServiceProvider"), [](Ref& ref) {
        // The key is read when the function is called, so the service can be built without one.
        // The captured raw pointer requires the container to outlive such calls.
        Container* container = &ref.container();
        return std::make_shared<RecoveryGateService>(
            ref.watch(authApiProvider), ref.watch(keyManagementServiceProvider), ref.watch(appPrefsProvider),
            ref.watch(recoveryVerifiedStoreProvider), [container] { return container->read(dekProvider); });
    });

}  // namespace sorvantik
