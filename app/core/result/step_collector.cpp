/*
 * Turns a step's exception into a stored text and a log entry, so one failed step does not keep
 * the caller from running the next; failure() later joins the texts into one error.
 */
#include "app/core/result/step_collector.h"

#include "app/core/result/error_text.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<void> StepCollector::run(QString stepName, std::function<QCoro::Task<void>()> action)
{
    std::exception_ptr error;
    try {
        // The action is called inside the try, so an exception thrown before it returns its task
        // is caught like one from the awaited task.
        auto step = action();
        co_await std::move(step);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        m_failures.append(stepName + QStringLiteral(": ") + errorToString(error));
        AppLogger::error(m_label + QStringLiteral(": ") + stepName + QStringLiteral(" fehlgeschlagen"), m_area, error);
    }
}

std::optional<StateError> StepCollector::failure() const
{
    if (m_failures.isEmpty()) {
        return std::nullopt;
    }
    return StateError(m_label + QStringLiteral(" unvollständig – ") + m_failures.join(QStringLiteral("; ")));
}

void StepCollector::throwIfIncomplete() const
{
    if (auto incomplete = failure()) {
        throw *incomplete;
    }
}

}  // namespace sorvantik
