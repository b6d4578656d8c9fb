#pragma once

#include "packages/observability/error_reporter.h"

#include <memory>

namespace sorvantik {

// Holds the process's error reporter. The entry point installs the real one as its first step;
// until then a ConsoleErrorReporter drops every report.
class AppObservability
{
public:
    static ErrorReporter& reporter();
    static std::shared_ptr<ErrorReporter> reporterHandle();
    // A null reporter puts the ConsoleErrorReporter back.
    static void setReporter(std::shared_ptr<ErrorReporter> reporter);
};

}  // namespace sorvantik
