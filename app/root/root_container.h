#pragma once

#include "packages/injection/container.h"

#include <memory>

namespace sorvantik {

// The process's root container: created once by the start-up sequence, never disposed or
// replaced. Throws StateError before start-up created it.
Container& rootContainer();
bool hasRootContainer();

// Takes the container for the rest of the process; a second one is refused (StateError).
Container& keepRootContainer(std::unique_ptr<Container> container);

}  // namespace sorvantik
