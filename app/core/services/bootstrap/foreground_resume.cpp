/*
 * Passes each `resumed` lifecycle state on to the boot service; holding it weakly, the
 * subscription does not prolong the service's life.
 */
#include "app/core/services/bootstrap/foreground_resume.h"

namespace sorvantik {

Subscription resumeOnEveryReturn(AppLifecycle& lifecycle, std::weak_ptr<AppBootstrapService> service)
{
    return lifecycle.changes().listen([service = std::move(service)](const AppLifecycleState& state) {
        if (state != AppLifecycleState::resumed) {
            return;
        }
        if (auto live = service.lock()) {
            live->resume();
        }
    });
}

}  // namespace sorvantik
