/*
 * Sends one request over a fresh network manager and waits for its end or for the deadline,
 * whichever comes first. The timer does not throw itself: it sets a flag and aborts the reply,
 * which wakes the waiting coroutine, and the flag then decides the exception. An answer with an
 * HTTP status outside 3xx is returned, so 4xx and 5xx are for the caller to interpret.
 */
#include "app/core/network/one_way_transport.h"

#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/timeout_exception.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace sorvantik {

const QString OneWayTransport::kRedirectRefused =
    QStringLiteral("Der Server hat auf eine andere Adresse umgeleitet – Anfrage abgebrochen.");

QCoro::Task<ApiResponse> OneWayTransport::send(ApiRequest request, std::chrono::milliseconds deadline)
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    // Nothing is kept for a next request: the connection closes with the answer.
    networkRequest.setRawHeader("Connection", "close");
    // The Connection header belongs to HTTP/1.1 and has no place in HTTP/2.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect would carry the token and the body to an address nobody checked.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after the manager, so the reply is destroyed before the manager that created it.
    std::unique_ptr<QNetworkReply> reply(manager->sendCustomRequest(networkRequest, request.method, request.body));
    bool timedOut = false;
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    deadlineTimer.start(deadline);
    // A reply that has already finished does not signal again, so waiting for it would miss the
    // end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    deadlineTimer.stop();
    // Checked before the status, since an aborted reply may have none and would then pass for a
    // broken connection. A deadline of 2500 ms reads as "2.5 Sekunden".
    if (timedOut) {
        throw TimeoutException(QStringLiteral("Zeitüberschreitung: keine Antwort vom Server nach %1 Sekunden")
                                   .arg(deadline.count() / 1000.0));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw HttpClientException(QStringLiteral("Keine Verbindung zum Server: ") + reply->errorString());
    }
    ApiResponse response;
    response.statusCode = status.toInt();
    if (response.statusCode >= 300 && response.statusCode < 400) {
        throw HttpClientException(kRedirectRefused);
    }
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.insert(name.toLower(), value);
    }
    response.body = reply->readAll();
    co_return response;
}

}  // namespace sorvantik
