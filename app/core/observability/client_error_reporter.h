#pragma once

#include "app/core/observability/error_reporting_client.h"
#include "packages/observability/error_reporter.h"

#include <QPointer>

namespace sorvantik {

// The process's reporter over the error-reporting client: each report becomes one event with
// the level "error", the tag "area" and, when given, the diagnostic as a context of its name.
class ClientErrorReporter final : public ErrorReporter
{
public:
    explicit ClientErrorReporter(ErrorReportingClient* client)
        : m_client(client)
    {
    }

    QCoro::Task<void> reportError(std::exception_ptr error, StackTrace stackTrace, LogArea area,
                                  std::optional<Diagnostic> diagnostic) override;

private:
    QPointer<ErrorReportingClient> m_client;
};

}  // namespace sorvantik
