/*
 * Carries errors from their capture to the network or to disk. Captures, uncaught errors and
 * errors that end the process all go through prepare, which builds the event, lets the processors
 * change it and then lets the hook replace or drop it. The result goes to post, or into a file in
 * the pending directory that run sends at the next start. Exceptions on the capture paths are
 * swallowed, so that reporting one error cannot raise another.
 */
#include "app/core/observability/error_reporting_client.h"

#include "app/core/observability/last_chance.h"
#include "sorvantik/build_info.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace sorvantik {

namespace {

constexpr int kTransferTimeoutMs = 15000;

EventScope uncaughtScope()
{
    EventScope scope;
    scope.level = QStringLiteral("fatal");
    scope.handled = false;
    return scope;
}

}  // namespace

// The member order matters: m_options is declared first, so parse reads the filled member and not
// the moved-from parameter, and m_builder refers to m_options for as long as the client lives.
ErrorReportingClient::ErrorReportingClient(ClientOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_endpoint(ReportingEndpoint::parse(m_options.endpoint, QStringLiteral("sorvantik.reporting/")
                                                                  + QString::fromUtf8(buildinfo::kVersion)))
{
}

ErrorReportingClient::~ErrorReportingClient()
{
    uninstallLastChance(this);
}

std::optional<ErrorEvent> ErrorReportingClient::prepare(std::exception_ptr error, std::optional<StackTrace> stack,
                                                        const EventScope& scope) const
{
    // build fills hint, so processors and hook can look at the exception objects behind the event.
    // The hook runs last and therefore also sees what the processors added; without a hook the
    // event goes out as they left it.
    EventHint hint;
    ErrorEvent event = m_builder.build(std::move(error), std::move(stack), scope, hint);
    for (const auto& process : m_options.eventProcessors) {
        process(event, hint);
    }
    if (m_options.beforeSend) {
        return m_options.beforeSend(event, hint);
    }
    return event;
}

QCoro::Task<void> ErrorReportingClient::captureException(std::exception_ptr error, std::optional<StackTrace> stack,
                                                         EventScope scope)
{
    // Without an endpoint no event is built: its symbolised stack costs the main thread dearly.
    if (!isEnabled()) {
        co_return;
    }
    try {
        if (auto event = prepare(std::move(error), std::move(stack), scope)) {
            post(QByteArray::fromStdString(event->dump()));
        }
    } catch (...) {
        // A report that cannot be made is not worth a second failure.
    }
    co_return;
}

// A plain function, as its noexcept callers cannot await. Passing no stack makes the builder use
// the trace the error carries, if there is one.
void ErrorReportingClient::captureUncaught(std::exception_ptr error) noexcept
{
    if (!isEnabled()) {
        return;
    }
    try {
        if (auto event = prepare(std::move(error), std::nullopt, uncaughtScope())) {
            post(QByteArray::fromStdString(event->dump()));
        }
    } catch (...) {
    }
}

void ErrorReportingClient::keepForNextStart(std::exception_ptr error) noexcept
{
    try {
        if (!isEnabled() || m_options.pendingDirectory.isEmpty()) {
            return;
        }
        const auto event = prepare(std::move(error), std::nullopt, uncaughtScope());
        if (!event || !QDir().mkpath(m_options.pendingDirectory)) {
            return;
        }
        // QSaveFile writes under a temporary name and renames at commit, so a process that dies
        // midway leaves no partial .json file for sendPending. If the hook removed event_id, the
        // name is event.json, and a later report of that name replaces it.
        QSaveFile file(
            QDir(m_options.pendingDirectory)
                .filePath(QString::fromStdString(event->value("event_id", "event")) + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::fromStdString(event->dump()));
            file.commit();
        }
    } catch (...) {
    }
}

QCoro::Task<void> ErrorReportingClient::run(std::function<QCoro::Task<void>()> appRunner)
{
    installLastChance(this);
    sendPending();
    std::exception_ptr escaped;
    try {
        // Called inside the try, so that an exception thrown before the task even exists is
        // captured like one from the awaited app.
        auto app = appRunner();
        co_await std::move(app);
    } catch (...) {
        escaped = std::current_exception();
    }
    if (escaped) {
        captureUncaught(escaped);
    }
}

void ErrorReportingClient::post(const QByteArray& body, std::function<void()> done)
{
    // Needs a parsed endpoint: callers check isEnabled first.
    QNetworkRequest request(m_endpoint->storeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("X-Sentry-Auth"), m_endpoint->authHeader);
    // A transfer that stalls this long is aborted. The reply still emits finished, so done runs
    // after a failure as well.
    request.setTransferTimeout(kTransferTimeoutMs);
    // A report goes to the configured address only, never where an answer points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network.post(request, body);
    // The answer does not matter: a report that did not arrive is not retried.
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        runGuarded([&] {
            reply->deleteLater();
            if (done) {
                done();
            }
        });
    });
}

void ErrorReportingClient::sendPending()
{
    if (!isEnabled() || m_options.pendingDirectory.isEmpty()) {
        return;
    }
    const QDir directory(m_options.pendingDirectory);
    for (const QString& name : directory.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QString path = directory.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray body = file.readAll();
        file.close();
        // A file on disk may have been changed or written by an older release: it passes the hook
        // before sending again. What cannot be read or is dropped there goes unsent.
        std::optional<ErrorEvent> event;
        try {
            event = ErrorEvent::parse(body.toStdString());
            if (m_options.beforeSend) {
                // The hint is empty because the exception objects ended with the earlier process.
                // The event processors are not run again: keepForNextStart had already applied
                // them.
                event = m_options.beforeSend(*event, EventHint{});
            }
        } catch (...) {
            event.reset();
        }
        // A rejected file is deleted, or it would be tried again at every start. An accepted one
        // is deleted when its request finishes.
        if (!event) {
            QFile::remove(path);
            continue;
        }
        // Sent once, whatever the answer.
        post(QByteArray::fromStdString(event->dump()), [path] { QFile::remove(path); });
    }
}

}  // namespace sorvantik
