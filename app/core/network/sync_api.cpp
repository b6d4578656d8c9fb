/*
 * Exchanges sync data with the server and fetches the ticket for a web socket, giving the statuses
 * that matter to the caller exception types of their own. Both calls first obtain authorization,
 * then post, then branch on the status; a refused token goes back through the same authorization,
 * which knows the sign-in it came from. The body of a successful sync is parsed on a worker
 * thread, while the small ticket answer is parsed in place. Statuses without a type of their own
 * end in a general error that carries the number.
 */
#include "app/core/network/sync_api.h"

#include "app/core/network/api_json.h"
#include "app/core/network/auth_failure.h"
#include "app/core/network/failures/payload_too_large_exception.h"
#include "app/core/network/failures/rate_limited_exception.h"
#include "app/core/network/failures/sync_format_unsupported_exception.h"
#include "app/core/network/failures/sync_http_status_exception.h"
#include "app/core/network/failures/sync_rebuild_required_exception.h"
#include "app/core/network/failures/sync_restore_required_exception.h"
#include "packages/observability/app_logger.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <exception>

namespace sorvantik {

namespace {

const QString kNoToken = QStringLiteral("Kein Token gefunden");
// An error text keeps the start of an unexpected body: enough to see what answered.
constexpr qsizetype kBodyInText = 4096;

QString bodyText(const QByteArray& body)
{
    if (body.size() <= kBodyInText) {
        return QString::fromUtf8(body);
    }
    // The cut counts bytes, so it may split a character; decoding then puts a replacement
    // character there instead of failing.
    return QString::fromUtf8(body.left(kBodyInText)) + QStringLiteral(" …");
}

std::optional<QByteArray> retryAfterOf(const ApiResponse& response)
{
    // Keeps a missing header apart from one with an empty value.
    if (!response.headers.contains("retry-after")) {
        return std::nullopt;
    }
    return response.header("retry-after");
}

// Result slot shared by worker and coroutine. Exactly one side of it is filled: the object on
// success, the exception otherwise.
struct Decoded
{
    nlohmann::ordered_json object;
    std::exception_ptr failure;
};

// Large pull pages must not stall the event loop: the worker gets a copy of the body and hands
// back the object.
QCoro::Task<nlohmann::ordered_json> parseJson(ApiResponse response)
{
    // Shared ownership keeps the slot alive for the worker even if the waiting coroutine is
    // destroyed first.
    const auto decoded = std::make_shared<Decoded>();
    const QFuture<void> running = QtConcurrent::run([response = std::move(response), decoded] {
        try {
            decoded->object = responseObject(response);
        } catch (...) {
            decoded->failure = std::current_exception();
        }
    });
    // The slot is read after the worker has finished, so it needs no lock.
    co_await running;
    if (decoded->failure) {
        // Rethrown on the waiting side with its own type, so callers can catch a parse failure as
        // if it had happened here.
        std::rethrow_exception(decoded->failure);
    }
    co_return std::move(decoded->object);
}

}  // namespace

SyncApi::SyncApi(std::shared_ptr<ApiClient> client, std::chrono::milliseconds syncDeadline)
    : m_client(std::move(client))
    , m_syncDeadline(syncDeadline)
{
}

QCoro::Task<nlohmann::ordered_json> SyncApi::syncData(nlohmann::ordered_json envelope)
{
    // The object may go while the request runs: the coroutine keeps what it needs.
    const auto client = m_client;
    const std::chrono::milliseconds deadline = m_syncDeadline;
    const Authorized auth = co_await client->authorize(kNoToken, true);
    const ApiResponse response =
        co_await client->post(QStringLiteral("/sync/"), auth.headers(true), jsonBytes(envelope), deadline);
    switch (response.statusCode) {
    case 200:
        co_return co_await parseJson(response);
    case 401:
    case 403:
        AppLogger::warn(QStringLiteral("Server meldet ") + QString::number(response.statusCode)
                            + QStringLiteral(" – Session-Teardown"),
                        LogArea::api);
        // Uses the authorization this request was sent with, so the refusal is reported for that
        // token and not for a later one. Should the call return, the general error below still
        // ends the exchange.
        co_await auth.unauthorized(response);
        break;
    case 409: {
        const std::optional<QString> detail = detailOf(response);
        if (detail == QStringLiteral("sync_restore_required")) {
            throw SyncRestoreRequiredException();
        }
        if (detail == QStringLiteral("sync_rebuild_required")) {
            throw SyncRebuildRequiredException();
        }
        // A 409 with another detail, or with none, is treated as an unexpected status.
        break;
    }
    case 413:
        throw PayloadTooLargeException();
    case 426:
        throw SyncFormatUnsupportedException();
    case 429:
        // A missing or unreadable header still gives this exception, just without a waiting time.
        throw RateLimitedException(parseRetryAfter(retryAfterOf(response)));
    default:
        break;
    }
    throw SyncHttpStatusException(response.statusCode, QStringLiteral("Sync fehlgeschlagen: HTTP ")
                                                           + QString::number(response.statusCode)
                                                           + QStringLiteral(" - ") + bodyText(response.body));
}

QCoro::Task<QString> SyncApi::fetchWsTicket()
{
    const auto client = m_client;
    const Authorized auth = co_await client->authorize(kNoToken, true);
    const ApiResponse response = co_await client->post(QStringLiteral("/sync/ws-ticket"), auth.headers());
    if (response.statusCode == 200) {
        const nlohmann::ordered_json object = responseObject(response);
        const auto ticket = object.find("ticket");
        // A 200 without a text ticket is an error here, so the caller does not go on to connect
        // without one.
        if (ticket == object.end() || !ticket->is_string()) {
            throw FormatException(QStringLiteral("WS-Ticket: Die Antwort trägt kein Ticket."));
        }
        co_return QString::fromStdString(ticket->get<std::string>());
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        // Should this return, 401 and 403 fall through to the error at the end, so no refused
        // request yields a ticket.
        co_await auth.unauthorized(response);
    }
    if (response.statusCode == 429) {
        throw RateLimitedException(parseRetryAfter(retryAfterOf(response)));
    }
    throw AppError(QStringLiteral("WS-Ticket fehlgeschlagen: HTTP ") + QString::number(response.statusCode));
}

}  // namespace sorvantik
