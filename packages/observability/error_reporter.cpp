/*
 * Drops each report: the task ends at once, its arguments unused.
 */
#include "packages/observability/error_reporter.h"

namespace sorvantik {

QCoro::Task<void> ConsoleErrorReporter::reportError(std::exception_ptr, StackTrace, LogArea, std::optional<Diagnostic>)
{
    co_return;
}

}  // namespace sorvantik
