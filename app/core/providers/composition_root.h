#pragma once

#include "packages/injection/override.h"

#include <vector>

namespace sorvantik {

// The seven composition-port bindings that the session layer appends, last, to a session
// container's overrides, in this order: class links, class inventory, region data probe (the same
// adapter as the class inventory), holiday years (a new adapter per build of the holiday
// repository), semester shift preview (the grade side's service itself), retention purge and
// retention inventory (one adapter for both). Each binding watches what it forwards to.
std::vector<Override> compositionOverrides();

}  // namespace sorvantik
