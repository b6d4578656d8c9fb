#pragma once

#include <exception>
#include <functional>

namespace sorvantik {

class ErrorReportingClient;

// The last-chance handling of errors that nothing caught. Once a client is installed:
// - errors that the state container could not hand to anyone, and those stopped by runGuarded,
//   are reported as uncaught and the process goes on;
// - an error that ends the process (std::terminate) leaves its scrubbed report on disk, and the
//   next start sends it.
void installLastChance(ErrorReportingClient* client);
// Only the installed client is removed.
void uninstallLastChance(ErrorReportingClient* client);

// For every place where Qt calls into our code (slots, timers, callbacks): no exception may
// cross the event loop. An escaping error goes to the last chance.
void runGuarded(const std::function<void()>& work) noexcept;

void reportUncaught(std::exception_ptr error) noexcept;

}  // namespace sorvantik
