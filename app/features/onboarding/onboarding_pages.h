#pragma once

namespace sorvantik {

class Router;

// Registers the first-run wizard for "/onboarding".
void registerOnboardingPages(Router& router);

}  // namespace sorvantik
