#pragma once

#include "packages/injection/container.h"

#include <memory>

namespace sorvantik {

class DbConnection;

// The end of the process at aboutToQuit: disposes the root container (its providers' dispose actions
// start closing what they own) and closes the database connection while the application object and
// its event loop still exist, so the worker thread ends before anything it reports to is gone. The
// main loop has stopped by then: this turns a loop of its own until the close is done, at most
// `timeoutMs`.
void shutDownRoot(Container& root, const std::shared_ptr<DbConnection>& connection, int timeoutMs = 5000);

}  // namespace sorvantik
