#pragma once

namespace sorvantik {

class Router;

// Registers the settings work area with the main navigation, and the account page.
void registerSettingsPages(Router& router);

}  // namespace sorvantik
