#pragma once

#include "server/http/http_request.h"
#include "server/http/http_response.h"
#include "server/http/listener_limits.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik::server {

class PendingReply;

// One HTTP/1.1 connection: reads one request at a time within the listener's limits, hands it
// on, and writes its answer. A WebSocket upgrade leaves the socket untouched (its head still
// unread) for the WebSocket server. Deletes itself when the connection ends.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Serve = std::function<void(HttpRequest, std::shared_ptr<PendingReply>)>;
    // Says whether a WebSocket upgrade may go ahead (none) or is refused with the answer given.
    using Admit = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    using Upgrade = std::function<void(QTcpSocket*)>;

    HttpConnection(QTcpSocket* socket, const ListenerLimits& limits, Serve serve, Admit admit, Upgrade upgrade,
                   QObject* parent = nullptr);

    // Writes the answer of the request in hand; the connection then reads the next one or closes.
    void respond(const HttpResponse& response);
    // Closes without an answer.
    void abort();
    bool open() const;

    // The bytes of an answer after which the connection closes (the 503 at the connection cap).
    static QByteArray answerText(const HttpResponse& response);

Q_SIGNALS:
    void finished();

private:
    // draining: refused early; the peer's bytes are dropped until it ends or falls silent.
    enum class Phase { head, body, chunked, handling, draining, closed };

    void readMore();
    bool readHead();
    bool headArrived(const QByteArray& seen, qsizetype end);
    std::optional<HttpRequest> parseHead(const QByteArray& head);
    void handOver(const HttpRequest& request);
    bool beginBody();
    // Reads what is there of the body still to come; whether it is all in.
    bool takeRemaining();
    bool readBody();
    bool readChunked();
    void deliver();
    // Answers with the error; every refusal but a time-out lingers before it closes.
    void fail(int status, const QString& detail);
    void refuse(const HttpResponse& response);
    void shutWhenWritten();
    void endAfterWrite();
    void gone();
    void armTimers();

    QTcpSocket* m_socket;
    const ListenerLimits& m_limits;
    Serve m_serve;
    Admit m_admit;
    Upgrade m_upgrade;
    Phase m_phase = Phase::head;
    HttpRequest m_request;
    qint64 m_remaining = 0;  // body bytes still to come (a length, or the current chunk)
    bool m_chunkData = false;
    bool m_keepAlive = true;
    bool m_gone = false;
    QTimer m_requestTimer;
    QTimer m_idleTimer;
};

}  // namespace sorvantik::server
