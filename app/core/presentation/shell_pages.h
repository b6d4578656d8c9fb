#pragma once

namespace sorvantik {

class Router;

// Registers the shell's screens: the work-area frame, the main navigation and the schema wall.
void registerShellPages(Router& router);

}  // namespace sorvantik
