#pragma once

#include "app/core/platform/engine.h"

#include <QCoroTask>

namespace sorvantik {

// The App's entry point, called once by the host when its window, channels and plug-ins exist.
// Installs error reporting and runs the start-up sequence under the error-reporting client;
// completes when the root view is mounted (or start-up failed, which the client reports).
QCoro::Task<void> appMain(Engine& engine);

}  // namespace sorvantik
