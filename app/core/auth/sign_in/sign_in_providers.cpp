/*
 * Wires the account operations into the injection container. The sign-in service and the key
 * set-up service are registered through rootShared; the sign-in service receives the key set-up
 * service as one of its ports, so login can begin a set-up that a screen later confirms on the
 * same object. The controller and the progress text are notifiers, built without arguments.
 */
#include "app/core/auth/sign_in/sign_in_providers.h"

#include "app/core/auth/sign_in/auth_service.h"
#include "app/core/auth/sign_in/crypto_bootstrap_service.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/session/session_establishment_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<AuthService>> authServiceProvider =
    rootShared<std::shared_ptr<AuthService>>(QStringLiteral("authServiceProvider"), [](Ref& ref) {
        Container* root = &ref.container();
        // The ports are filled by position and must follow the member order of AuthServicePorts.
        // The client id is a callback, so it is read at each sign-in and not when the service is
        // built.
        return std::make_shared<AuthService>(AuthServicePorts{
            ref.watch(authApiProvider), ref.watch(keyManagementServiceProvider), ref.watch(tableAccessProvider),
            ref.watch(appPrefsProvider), ref.watch(sessionEstablishmentProvider),
            ref.watch(sessionTeardownServiceProvider), ref.watch(cryptoBootstrapServiceProvider),
            root->notifier(sessionControllerProvider), [root] { return root->read(clientIdProvider); }});
    });

const NotifierProvider<AuthController> authControllerProvider(QStringLiteral("authControllerProvider"),
                                                              [] { return std::make_shared<AuthController>(); });

const NotifierProvider<LoginProgressNotifier> loginProgressProvider(QStringLiteral("loginProgressProvider"), [] {
    return std::make_shared<LoginProgressNotifier>();
});

const Provider<std::shared_ptr<CryptoBootstrapService>> cryptoBootstrapServiceProvider =
    rootShared<std::shared_ptr<CryptoBootstrapService>>(QStringLiteral("cryptoBootstrapServiceProvider"), [](Ref& ref) {
        // The service keeps this container by reference and reads its key service and APIs from it
        // on use, so the container must outlive it.
        return std::make_shared<CryptoBootstrapService>(ref.container());
    });

}  // namespace sorvantik
