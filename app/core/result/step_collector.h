#pragma once

#include "packages/core/app_error.h"
#include "packages/observability/log_area.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvantik {

// Runs the independent steps of a clean-up: every step runs, a failed step is logged and
// remembered, and afterwards the caller asks whether all of them succeeded.
class StepCollector
{
public:
    StepCollector(QString label, LogArea area)
        : m_label(std::move(label))
        , m_area(area)
    {
    }

    // Completes when the step has ended, successfully or not; never fails.
    QCoro::Task<void> run(QString stepName, std::function<QCoro::Task<void>()> action);

    // None when every step succeeded; otherwise "<label> unvollständig – <step>: <error>; …".
    std::optional<StateError> failure() const;
    void throwIfIncomplete() const;

    const QStringList& failures() const noexcept { return m_failures; }

private:
    QString m_label;
    LogArea m_area;
    QStringList m_failures;
};

}  // namespace sorvantik
