#pragma once

#include "packages/injection/override.h"

#include <vector>

namespace sorvantik {

class Router;

// The classes work area of the main navigation.
void registerClassPages(Router& router);

// What the class screens serve in every session container: the new-school-year notice of the
// main navigation.
std::vector<Override> classSessionBindings();

}  // namespace sorvantik
