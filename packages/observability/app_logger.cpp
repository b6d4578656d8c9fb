/*
 * Writes log lines through Qt's message logger and passes errors and conditions to the installed
 * reporter. Debug and warning calls end at writeLine; an error call also settles on a stack and
 * starts handOver, a coroutine that nobody awaits. A condition is wrapped in an exception and then
 * takes the error path.
 */
#include "packages/observability/app_logger.h"

#include "packages/core/app_error.h"
#include "packages/observability/app_observability.h"

#include <QMessageLogger>

namespace sorvantik {

namespace {

enum class LineLevel { debug, warning, error };

template<LogBuild build>
void writeLine(LineLevel level, LogArea area, const QString& message)
{
    if constexpr (build == LogBuild::development) {
        // The named byte array keeps constData valid during the call. The text goes in as an
        // argument of "%s", so a percent sign in a message is not read as a format.
        const QByteArray line = logLine(area, message).toUtf8();
        QMessageLogger logger;
        switch (level) {
        case LineLevel::debug:
            logger.debug("%s", line.constData());
            break;
        case LineLevel::warning:
            logger.warning("%s", line.constData());
            break;
        case LineLevel::error:
            logger.critical("%s", line.constData());
            break;
        }
    } else {
        Q_UNUSED(level)
        Q_UNUSED(area)
        Q_UNUSED(message)
    }
}

// Keeps the reporter alive until it has taken the report, even if another one is installed.
QCoro::Task<void> handOver(std::shared_ptr<ErrorReporter> reporter, std::exception_ptr error, StackTrace stack,
                           LogArea area, std::optional<Diagnostic> diagnostic)
{
    // Covers both a throw from the reportError call itself and a failure that only shows up while
    // waiting.
    try {
        auto report = reporter->reportError(std::move(error), std::move(stack), area, std::move(diagnostic));
        co_await report;
    } catch (...) {
        // A failing reporter must not take the logger down with it.
    }
}

}  // namespace

QString logLine(LogArea area, const QString& message)
{
    return u'[' + logAreaName(area) + QStringLiteral("] ") + message;
}

template<LogBuild build>
void BasicAppLogger<build>::debug(const QString& message, LogArea area) noexcept
{
    writeLine<build>(LineLevel::debug, area, message);
}

template<LogBuild build>
void BasicAppLogger<build>::warn(const QString& message, LogArea area, std::exception_ptr,
                                 std::optional<StackTrace>) noexcept
{
    // The error and stack parameters are unnamed and dropped: a warning is never reported.
    writeLine<build>(LineLevel::warning, area, message);
}

template<LogBuild build>
void BasicAppLogger<build>::error(const QString& message, LogArea area, std::exception_ptr error,
                                  std::optional<StackTrace> stack, std::optional<Diagnostic> diagnostic) noexcept
{
    try {
        writeLine<build>(LineLevel::error, area, message);
        // A given stack wins, then the one the error carries, then one taken here. This must
        // happen before error is moved away below.
        if (!stack) {
            stack = carriedStackTrace(error);
        }
        if (!stack) {
            stack = StackTrace::current(1);
        }
        // Not awaited: the reporter may still be sending earlier reports.
        handOver(AppObservability::reporterHandle(), std::move(error), std::move(*stack), area, std::move(diagnostic));
    } catch (...) {
    }
}

template<LogBuild build>
void BasicAppLogger<build>::condition(const Condition& condition, const QString& message, LogArea area,
                                      std::optional<Diagnostic> diagnostic) noexcept
{
    try {
        // Passing a stack here keeps error from searching for one itself.
        error(message, area, std::make_exception_ptr(ConditionReport(condition)), StackTrace::current(1),
              std::move(diagnostic));
    } catch (...) {
    }
}

// The header declares both instantiations extern and the bodies exist only here, so without these
// two lines users would not link.
template class BasicAppLogger<LogBuild::development>;
template class BasicAppLogger<LogBuild::release>;

}  // namespace sorvantik
