#pragma once

#include "app/core/auth/device_lock_controller.h"
#include "app/core/auth/navigator.h"
#include "app/core/auth/session_closer.h"
#include "app/core/security/biometric_authenticator.h"
#include "app/core/security/local_vault_service.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// Root-shared: biometrics through the local authentication plug-in ("not available" on Linux).
extern const Provider<std::shared_ptr<IBiometricAuthenticator>> biometricAuthenticatorProvider;
// Root-shared: the one device vault of the process; its lock-flag listener is followLockFlag.
extern const Provider<std::shared_ptr<LocalVaultService>> localVaultServiceProvider;
// Each container builds its own controller over the one process-wide store.
extern const NotifierProvider<DeviceLockController> deviceLockControllerProvider;

// Bound by the session controller and the router; reading one before fails with its name.
extern const Provider<std::shared_ptr<ISessionCloser>> sessionCloserProvider;
extern const Provider<std::shared_ptr<INavigator>> navigatorProvider;

}  // namespace sorvantik
