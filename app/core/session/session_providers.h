#pragma once

#include "app/core/session/session_controller.h"
#include "packages/core/async/sign_in_mark.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/override.h"
#include "packages/injection/provider.h"

#include <functional>
#include <vector>

namespace sorvantik {

// Root container: the session controller; watching it yields the open session container or none.
extern const NotifierProvider<SessionController> sessionControllerProvider;

// Session-only: the sign-in mark current when the session container was built; only ever set by
// that container's override.
extern const Provider<SignInMark> sessionSignInMarkProvider;

// Root: the bindings the app's features add to every session container (ports of the shell that
// a feature serves), made anew for each one. Empty unless the start-up binds it.
extern const Provider<std::function<std::vector<Override>()>> featureSessionBindingsProvider;

// For the root container: the device lock's and teardown's session closer and the router's
// session presence are the session controller.
std::vector<Override> sessionControllerBindings();

}  // namespace sorvantik
