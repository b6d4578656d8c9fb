/*
 * Wires the account server client and the API objects that send their requests through it. The
 * transport and the sign-in port start out as null, and the client is built with whatever these
 * two yield at that moment. The API objects watch the client, so a new client replaces them as
 * well.
 */
#include "app/core/providers/api_providers.h"

#include "app/core/network/account_server_address.h"
#include "app/core/providers/core_providers.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<ApiTransport>> apiTransportProvider(QStringLiteral("apiTransportProvider"),
                                                                   [](Ref&) -> std::shared_ptr<ApiTransport> {
                                                                       return nullptr;
                                                                   });

const Provider<std::shared_ptr<SignInPort>> signInPortProvider = rootShared<std::shared_ptr<SignInPort>>(
    QStringLiteral("signInPortProvider"), [](Ref&) -> std::shared_ptr<SignInPort> { return nullptr; });

const Provider<std::shared_ptr<ApiClient>> apiClientProvider =
    rootShared<std::shared_ptr<ApiClient>>(QStringLiteral("apiClientProvider"), [](Ref& ref) {
        // The sign-in port is only read, so a later change of it does not rebuild the client.
        // Storage and transport are watched: a new one of either yields a new client.
        return std::make_shared<ApiClient>(ref.watch(secureStorageProvider), ref.read(signInPortProvider),
                                           ref.watch(apiTransportProvider), accountServerBaseUrl());
    });

const Provider<std::shared_ptr<AuthApi>> authApiProvider(QStringLiteral("authApiProvider"), [](Ref& ref) {
    return std::make_shared<AuthApi>(ref.watch(apiClientProvider));
});

const Provider<std::shared_ptr<UserApi>> userApiProvider(QStringLiteral("userApiProvider"), [](Ref& ref) {
    return std::make_shared<UserApi>(ref.watch(apiClientProvider));
});

const Provider<std::shared_ptr<ConsentApi>> consentApiProvider(QStringLiteral("consentApiProvider"), [](Ref& ref) {
    return std::make_shared<ConsentApi>(ref.watch(apiClientProvider));
});

}  // namespace sorvantik
