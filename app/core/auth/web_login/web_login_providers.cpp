/*
 * Registers the web login's objects for injection. The service's own provider is visible only
 * here; other code watches the port provider, which hands out the same shared object as an
 * IWebLoginTransfer.
 */
#include "app/core/auth/web_login/web_login_providers.h"

#include "app/core/auth/web_login/web_login_channel_factory.h"
#include "app/core/auth/web_login/web_login_transfer_service.h"
#include "app/core/providers/neighbour_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

const Provider<std::shared_ptr<WebLoginTransferService>>
    webLoginTransferServiceProvider(QStringLiteral("_webLoginTransferServiceProvider"), [](Ref& ref) {
        // The service stores a reference to this container and owns no share of it.
        return std::make_shared<WebLoginTransferService>(ref.container());
    });

}  // namespace

const Provider<std::shared_ptr<IWebLoginTransfer>>
    webLoginTransferPortProvider(QStringLiteral("webLoginTransferPortProvider"), [](Ref& ref) {
        return std::shared_ptr<IWebLoginTransfer>(ref.watch(webLoginTransferServiceProvider));
    });

// Built without an argument, the factory falls back to socketChannel.
const Provider<std::shared_ptr<WebLoginChannelFactory>> webLoginChannelFactoryProvider =
    rootShared<std::shared_ptr<WebLoginChannelFactory>>(
        QStringLiteral("webLoginChannelFactory"), [](Ref&) { return std::make_shared<WebLoginChannelFactory>(); });

}  // namespace sorvantik
