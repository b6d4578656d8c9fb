#pragma once

namespace sorvantik {

class Router;

// Registers the pages of every module in this build on the new router, before it starts.
void registerAppPages(Router& router);

}  // namespace sorvantik
