#pragma once

#include <exception>
#include <functional>

namespace sorvantik {

// Where the container sends errors that no caller can receive: a listener or a dispose action
// that threw while a change was delivered (often from the event loop, which must never see an
// exception). The app installs its last-chance handler here at start.
using UncaughtErrorHandler = std::function<void(std::exception_ptr error)>;

void setUncaughtErrorHandler(UncaughtErrorHandler handler);
// Never throws; without an installed handler the error is written to the Qt message log.
void handleUncaughtError(std::exception_ptr error) noexcept;

}  // namespace sorvantik
