#pragma once

#include "app/core/platform/engine.h"
#include "packages/injection/container.h"

class QQmlEngine;

namespace sorvantik {

// German (de_DE) everywhere: the default locale, the engine's UI language and Qt's own German
// texts. Answers whether Qt's German translations were found.
bool installGermanLocale(QQmlEngine& engine);

// Loads the root view into the host's window, under a scope bound to the root container (the
// scope uses the container, it does not own it). Throws StateError when the view does not load.
void mountRootView(const Engine& engine, Container& root);

}  // namespace sorvantik
