#pragma once

#include "app/core/auth/web_login/i_web_login_transfer.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The session's sending side of the web login. (`webLoginChannelFactoryProvider`, root-shared,
// is declared with the session container's other root-shared services in
// app/core/providers/neighbour_providers.h and defined here.)
extern const Provider<std::shared_ptr<IWebLoginTransfer>> webLoginTransferPortProvider;

}  // namespace sorvantik
