#pragma once

#include "app/core/auth/recovery_gate_service.h"
#include "app/core/services/recovery_verified_store.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

extern const Provider<std::shared_ptr<RecoveryVerifiedStore>> recoveryVerifiedStoreProvider;
// Built in the container that reads it; the rotation needs a session container (the data key).
extern const Provider<std::shared_ptr<RecoveryGateService>> recoveryGateServiceProvider;

}  // namespace sorvantik
