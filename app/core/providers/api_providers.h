#pragma once

#include "app/core/network/api_client.h"
#include "app/core/network/auth_api.h"
#include "app/core/network/consent_api.h"
#include "app/core/network/user_api.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// An HTTP transport for the account server client; none: every request gets its own connection.
extern const Provider<std::shared_ptr<ApiTransport>> apiTransportProvider;
// Root-shared: where the client reports refused tokens. Absent until the session teardown binds it.
extern const Provider<std::shared_ptr<SignInPort>> signInPortProvider;
// Root-shared: the account server client, handed to the session container as a value.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern const Provider<std::shared_ptr<AuthApi>> authApiProvider;
extern const Provider<std::shared_ptr<UserApi>> userApiProvider;
extern const Provider<std::shared_ptr<ConsentApi>> consentApiProvider;

}  // namespace sorvantik
