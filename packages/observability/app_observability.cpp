/*
 * Keeps the current reporter in a function-local static that starts as a ConsoleErrorReporter and
 * is never null.
 */
#include "packages/observability/app_observability.h"

namespace sorvantik {

namespace {

std::shared_ptr<ErrorReporter>& installed()
{
    static std::shared_ptr<ErrorReporter> reporter = std::make_shared<ConsoleErrorReporter>();
    return reporter;
}

}  // namespace

// The reference does not keep the reporter alive across setReporter; a handle does.
ErrorReporter& AppObservability::reporter()
{
    return *installed();
}

std::shared_ptr<ErrorReporter> AppObservability::reporterHandle()
{
    return installed();
}

void AppObservability::setReporter(std::shared_ptr<ErrorReporter> reporter)
{
    installed() = reporter ? std::move(reporter) : std::make_shared<ConsoleErrorReporter>();
}

}  // namespace sorvantik
