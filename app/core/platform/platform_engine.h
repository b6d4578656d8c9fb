#pragma once

#include "app/core/platform/engine.h"

namespace sorvantik {

// The host's window, channels and plug-ins as the App's root providers reach them. The entry
// point installs the engine before it creates the root container.
void installPlatformEngine(const Engine& engine);

// Throws StateError before installPlatformEngine.
const Engine& platformEngine();

}  // namespace sorvantik
