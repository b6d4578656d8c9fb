#pragma once

#include "packages/injection/provider.h"
#include "packages/webuntis/i_untis_gateway.h"

#include <memory>

namespace sorvantik {

// Session: the WebUntis gateway by the fetch site (untisFetchSiteProvider): on this device a
// WebUntisGatewayImpl over a client of its own, disposed with the provider; display only the
// gateway that refuses every fetch.
extern const Provider<std::shared_ptr<IUntisGateway>> untisGatewayProvider;

}  // namespace sorvantik
