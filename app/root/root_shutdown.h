#pragma once

#include "packages/injection/container.h"

#include <memory>

namespace sorvantik {

// The end of the process at aboutToQuit: disposes the root container (its providers' dispose actions
// start closing what they own) and waits for the shared database connection to close while the
// application object and its event loop still exist, so the worker thread ends before anything it
// reports to is gone. The main loop has stopped by then: this turns a loop of its own until the close
// is done, at most `timeoutMs`.
void shutDownRoot(Container& root, int timeoutMs = 5000);

}  // namespace sorvantik
