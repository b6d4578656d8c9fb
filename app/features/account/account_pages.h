#pragma once

namespace sorvantik {

class Router;

// Registers the account screens under their route-table names.
void registerAccountPages(Router& router);

}  // namespace sorvantik
