#pragma once

#include "app/core/platform/engine.h"

namespace sorvantik {

// The App's entry point, called by the host once its window, channels and plug-ins exist.
void appMain(Engine& engine);

}  // namespace sorvantik
