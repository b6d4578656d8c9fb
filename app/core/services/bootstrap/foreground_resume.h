#pragma once

#include "app/core/platform/app_lifecycle.h"
#include "app/core/services/bootstrap/app_bootstrap_service.h"

#include <memory>

namespace sorvantik {

// Runs the session's resume steps each time the app comes back to the foreground (the lifecycle
// turns `resumed` again), for as long as the subscription is kept and the service exists.
[[nodiscard]] Subscription resumeOnEveryReturn(AppLifecycle& lifecycle, std::weak_ptr<AppBootstrapService> service);

}  // namespace sorvantik
