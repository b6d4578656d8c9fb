#pragma once

#include "packages/injection/override.h"

#include <vector>

namespace sorvantik {

class Router;

// Registers the pages of every module in this build on the new router, before it starts.
void registerAppPages(Router& router);
// The bindings every module adds to each session container.
std::vector<Override> featureSessionBindings();

}  // namespace sorvantik
