#pragma once

#include <QUrl>

namespace sorvantik {

class Router;

// The scanner screen, pushed as a page of its own above the settings.
QUrl webLoginScannerPage();

// Registers the receiving screen for "/web-login".
void registerWebLoginPages(Router& router);

}  // namespace sorvantik
