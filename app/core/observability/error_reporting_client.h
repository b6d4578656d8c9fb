#pragma once

#include "app/core/observability/client_options.h"
#include "app/core/observability/event_builder.h"
#include "app/core/observability/reporting_endpoint.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>

#include <functional>
#include <optional>

namespace sorvantik {

// Our own small client of the error-reporting service: it turns errors into events, passes them
// through the event processors and the hook before sending (the scrubber), and posts what is left
// as JSON to the endpoint of the build. Without a usable endpoint nothing leaves the process.
class ErrorReportingClient : public QObject
{
    Q_OBJECT

public:
    explicit ErrorReportingClient(ClientOptions options, QObject* parent = nullptr);
    ~ErrorReportingClient() override;

    bool isEnabled() const noexcept { return m_endpoint.has_value(); }
    const ClientOptions& options() const noexcept { return m_options; }
    void setProxy(const QNetworkProxy& proxy) { m_network.setProxy(proxy); }

    // Completes when the event is handed to the transport, or dropped. Never fails.
    QCoro::Task<void> captureException(std::exception_ptr error, std::optional<StackTrace> stack, EventScope scope);

    // Installs the handlers of uncaught errors, sends what an earlier run left pending, then runs
    // the app and waits for it. An error that escapes the app is captured as uncaught.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> appRunner);

    // An error that nothing caught while the process goes on: sent like any other, marked unhandled.
    void captureUncaught(std::exception_ptr error) noexcept;
    // The process is going down with this error: its scrubbed event waits on disk for the next start.
    void keepForNextStart(std::exception_ptr error) noexcept;

private:
    std::optional<ErrorEvent> prepare(std::exception_ptr error, std::optional<StackTrace> stack,
                                      const EventScope& scope) const;
    void post(const QByteArray& body, std::function<void()> done = {});
    void sendPending();

    ClientOptions m_options;
    EventBuilder m_builder{m_options};
    std::optional<ReportingEndpoint> m_endpoint;
    QNetworkAccessManager m_network;
};

}  // namespace sorvantik
