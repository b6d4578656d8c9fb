#pragma once

#include "app/core/providers/core_providers.h"
#include "app/core/session/session_controller.h"
#include "packages/injection/override.h"

#include <QString>

#include <vector>

namespace sorvantik {

class Container;

// The session container's own overrides, in their fixed order: the root's services handed over
// as values read now (the sync clock and watermarks, the WebUntis fetch site, the web-login
// channel factory and the sign-in service when first used), the data key, and the teardown's
// current sign-in mark.
std::vector<Override> sessionContainerOverrides(Container& root, SessionKey key);

// A new container without parent: those overrides, then the composition-port bindings and the
// features' bindings (featureSessionBindingsProvider of the root).
SessionContainer buildSessionContainer(Container& root, SessionKey key);

}  // namespace sorvantik
