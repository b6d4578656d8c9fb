#pragma once

#include "app/core/router/frame_scheduler.h"
#include "app/core/router/router.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Whether a session is open and whether its teardown has begun for the current sign-in, as the
// redirect reads them.
class ISessionPresence
{
public:
    virtual ~ISessionPresence() = default;
    virtual bool sessionOpen() const = 0;
    virtual bool teardownBegun() const = 0;
};

// Bound by the session controller and its teardown; until then the redirect reads "not signed in".
extern const Provider<std::shared_ptr<ISessionPresence>> sessionPresenceProvider;

// Root-shared: "after the frame" of the host's window.
extern const Provider<std::shared_ptr<IFrameScheduler>> frameSchedulerProvider;

// Registers the App's pages (Router::registerPage) on the new router before it starts; the
// start-up sequence binds it to the modules' registrations. Unbound, no screen has a page.
extern const Provider<std::function<void(Router&)>> pageRegistrationProvider;

// Root-shared: the one router of the process, started at the platform's default location. It
// reads the redirect inputs anew on every navigation and is never rebuilt.
extern const Provider<std::shared_ptr<Router>> routerProvider;

}  // namespace sorvantik
