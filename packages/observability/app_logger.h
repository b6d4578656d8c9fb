#pragma once

#include "packages/core/stack_trace.h"
#include "packages/observability/condition.h"
#include "packages/observability/diagnostic.h"
#include "packages/observability/log_area.h"

#include <QString>

#include <exception>
#include <optional>

namespace sorvantik {

enum class LogBuild { development, release };

// The one logger. A line is "[area] message"; release builds write no line at all. Errors and
// conditions go to the reporter of AppObservability with the area as tag; the message itself
// never reaches the reporter. Messages must never hold secrets, keys, tokens, passwords, PINs
// or recovery words: callers log what happened, not the data it happened to.
//
// Use the alias AppLogger; the build kind is a template argument only so that both behaviours
// exist side by side (and are tested) whatever the build type.
template<LogBuild build>
class BasicAppLogger
{
public:
    static void debug(const QString& message, LogArea area) noexcept;
    static void warn(const QString& message, LogArea area, std::exception_ptr error = nullptr,
                     std::optional<StackTrace> stack = std::nullopt) noexcept;
    // Without a stack: the error's own stack (AppError keeps one), else the caller's stack.
    static void error(const QString& message, LogArea area, std::exception_ptr error,
                      std::optional<StackTrace> stack = std::nullopt,
                      std::optional<Diagnostic> diagnostic = std::nullopt) noexcept;
    // Reported as a ConditionReport named family + "." + name, with the stack of this call.
    static void condition(const Condition& condition, const QString& message, LogArea area,
                          std::optional<Diagnostic> diagnostic = std::nullopt) noexcept;
};

extern template class BasicAppLogger<LogBuild::development>;
extern template class BasicAppLogger<LogBuild::release>;

#ifdef NDEBUG
using AppLogger = BasicAppLogger<LogBuild::release>;
#else
using AppLogger = BasicAppLogger<LogBuild::development>;
#endif

// "[area] message"
QString logLine(LogArea area, const QString& message);

}  // namespace sorvantik
