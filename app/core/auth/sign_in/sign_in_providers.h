#pragma once

#include "app/core/auth/sign_in/auth_controller.h"
#include "app/core/auth/sign_in/crypto_bootstrap_service.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// Root container: the controller every account screen shares, the sign-in's progress text, and
// the pending first key set-up. (`authServiceProvider` is declared with the session container's
// other root-shared services, app/core/providers/neighbour_providers.h.)
extern const NotifierProvider<AuthController> authControllerProvider;
extern const NotifierProvider<LoginProgressNotifier> loginProgressProvider;
extern const Provider<std::shared_ptr<CryptoBootstrapService>> cryptoBootstrapServiceProvider;

}  // namespace sorvantik
