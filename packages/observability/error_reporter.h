#pragma once

#include "packages/core/stack_trace.h"
#include "packages/observability/diagnostic.h"
#include "packages/observability/log_area.h"

#include <QCoroTask>

#include <exception>
#include <optional>

namespace sorvantik {

// The process's error reporter: takes one report (error, its stack, the area as tag and an
// optional diagnostic) and completes when it has taken it.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;
    virtual QCoro::Task<void> reportError(std::exception_ptr error, StackTrace stackTrace, LogArea area,
                                          std::optional<Diagnostic> diagnostic) = 0;
};

// The reporter until the entry point installs the real one: reports go nowhere.
class ConsoleErrorReporter final : public ErrorReporter
{
public:
    QCoro::Task<void> reportError(std::exception_ptr error, StackTrace stackTrace, LogArea area,
                                  std::optional<Diagnostic> diagnostic) override;
};

}  // namespace sorvantik
