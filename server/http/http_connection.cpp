#include "server/http/http_connection.h"

#include "server/http/pending_reply.h"

#include <QUrl>

#include <optional>

#include <sys/socket.h>

namespace sorvantik::server {

namespace {

// A chunk-size line ("1a2b;ext\r\n") or a trailer line is never longer than this.
constexpr qsizetype kLineLimit = 1024;
// After an early refusal the peer's further bytes are read and dropped until it has been silent this
// long (at most until the request's time-out): closing with bytes unread would reset the
// connection, and a client still sending its body would lose the answer.
constexpr std::chrono::milliseconds kLingerGap{2000};

QByteArray reasonOf(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray serialise(const HttpResponse& response, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? QByteArrayLiteral("Connection: keep-alive\r\n\r\n")
                     : QByteArrayLiteral("Connection: close\r\n\r\n");
    out += response.body;
    return out;
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (c <= 32 || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) {
            return false;
        }
    }
    return true;
}

// A decimal length without sign or spaces, within 18 digits (never cut to fit).
std::optional<qint64> lengthOf(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// The header fields after the request line; false when one is malformed or repeats a field that may
// appear once.
bool readFields(const QList<QByteArray>& lines, HttpRequest& request)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon))) {
            return false;
        }
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (request.headers.contains(name)) {
            if (name == "content-length" || name == "transfer-encoding" || name == "host") {
                return false;
            }
            request.headers[name] += ", " + value;
        } else {
            request.headers.insert(name, value);
        }
    }
    return true;
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const ListenerLimits& limits, Serve serve, Admit admit,
                               Upgrade upgrade, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limits(limits)
    , m_serve(std::move(serve))
    , m_admit(std::move(admit))
    , m_upgrade(std::move(upgrade))
{
    // Qt stops reading from the kernel once this much waits unread: a head that never ends costs
    // no more than the limit.
    m_socket->setReadBufferSize(m_limits.headLimit + kLineLimit);
    m_requestTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] { fail(408, QStringLiteral("request_timeout")); });
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::endAfterWrite);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::gone);
    armTimers();
    // Queued: whoever made this connection hears of it before its first request is handed on.
    QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

bool HttpConnection::open() const
{
    return m_phase != Phase::closed && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray HttpConnection::answerText(const HttpResponse& response)
{
    return serialise(response, false);
}

void HttpConnection::armTimers()
{
    if (m_phase == Phase::draining) {
        m_idleTimer.start(kLingerGap);
        if (!m_requestTimer.isActive()) {
            m_requestTimer.start(m_limits.requestTimeout);
        }
        return;
    }
    if (m_phase == Phase::handling || m_phase == Phase::closed) {
        m_requestTimer.stop();
        m_idleTimer.stop();
        return;
    }
    const bool started = m_phase != Phase::head || m_socket->bytesAvailable() > 0;
    if (started) {
        m_idleTimer.stop();
        if (!m_requestTimer.isActive()) {
            m_requestTimer.start(m_limits.requestTimeout);
        }
    } else {
        m_requestTimer.stop();
        if (!m_idleTimer.isActive()) {
            m_idleTimer.start(m_limits.idleTimeout);
        }
    }
}

void HttpConnection::readMore()
{
    bool progressing = true;
    while (progressing && open()) {
        switch (m_phase) {
        case Phase::head:
            progressing = readHead();
            break;
        case Phase::body:
            progressing = readBody();
            break;
        case Phase::chunked:
            progressing = readChunked();
            break;
        case Phase::draining:
            m_socket->skip(m_socket->bytesAvailable());
            progressing = false;
            break;
        case Phase::handling:
        case Phase::closed:
            progressing = false;
            break;
        }
    }
    armTimers();
}

bool HttpConnection::readHead()
{
    const qsizetype available = m_socket->bytesAvailable();
    if (available == 0) {
        return false;
    }
    const QByteArray seen = m_socket->peek(std::min<qint64>(available, m_limits.headLimit));
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (!headArrived(seen, end)) {
        return false;
    }
    std::optional<HttpRequest> request = parseHead(seen.left(end));
    if (!request) {
        return false;
    }
    if (request->header("upgrade").toLower() == "websocket") {
        handOver(*request);
        return false;
    }
    m_socket->skip(end + 4);
    m_request = std::move(*request);
    return beginBody();
}

// Whether the whole head is in. Lines end in CRLF: a bare LF would never end the head, so it is
// refused at once instead of waiting for the time-out; so is a head that outgrows the limit.
bool HttpConnection::headArrived(const QByteArray& seen, qsizetype end)
{
    const QByteArrayView head = end < 0 ? QByteArrayView(seen) : QByteArrayView(seen).first(end + 4);
    for (qsizetype at = head.indexOf('\n'); at >= 0; at = head.indexOf('\n', at + 1)) {
        if (at == 0 || head[at - 1] != '\r') {
            fail(400, QStringLiteral("bad_request"));
            return false;
        }
    }
    if (end < 0) {
        if (seen.size() >= m_limits.headLimit) {
            fail(431, QStringLiteral("header_too_large"));
        }
        return false;
    }
    return true;
}

// The request line and the header fields; none (and refused) when they are malformed. Also decides
// whether the connection stays open after the answer.
std::optional<HttpRequest> HttpConnection::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/') || !start[2].startsWith("HTTP/1.")) {
        fail(400, QStringLiteral("bad_request"));
        return std::nullopt;
    }
    HttpRequest request;
    request.method = QString::fromLatin1(start[0]);
    if (!readFields(lines, request)) {
        fail(400, QStringLiteral("bad_request"));
        return std::nullopt;
    }
    const QByteArray target = start[1];
    const qsizetype question = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(target.left(question < 0 ? target.size() : question));
    if (question >= 0) {
        request.query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
    }
    request.peerAddress = m_socket->peerAddress().toString();
    if (m_limits.trustForwardedFor && request.headers.contains("x-forwarded-for")) {
        request.peerAddress = QString::fromLatin1(request.header("x-forwarded-for").split(',').last().trimmed());
    }
    const QByteArray connection = request.header("connection").toLower();
    m_keepAlive = start[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    return request;
}

// The WebSocket server reads the head itself; from here the socket is its own.
void HttpConnection::handOver(const HttpRequest& request)
{
    if (const auto refusal = m_admit ? m_admit(request) : std::nullopt) {
        refuse(*refusal);
        return;
    }
    disconnect(m_socket, nullptr, this, nullptr);
    m_gone = true;
    m_phase = Phase::closed;
    armTimers();
    m_socket->setReadBufferSize(0);
    m_socket->setParent(nullptr);
    m_upgrade(m_socket);
    Q_EMIT finished();
    deleteLater();
}

// How the body comes, chunked or by its announced length; an unknown coding, a length beside the
// chunks or a body over the limit is refused before any of it is read.
bool HttpConnection::beginBody()
{
    const QByteArray encoding = m_request.header("transfer-encoding").toLower();
    const QByteArray lengthText = m_request.header("content-length");
    if (!encoding.isEmpty()) {
        if (encoding != "chunked" || !lengthText.isEmpty()) {
            fail(encoding != "chunked" ? 501 : 400, QStringLiteral("bad_request"));
            return false;
        }
        m_phase = Phase::chunked;
        m_remaining = 0;
        m_chunkData = false;
        return true;
    }
    const auto length = lengthText.isEmpty() ? std::optional<qint64>(0) : lengthOf(lengthText);
    if (!length) {
        fail(400, QStringLiteral("bad_request"));
        return false;
    }
    if (*length > m_limits.bodyLimit()) {
        fail(413, QStringLiteral("body_too_large"));
        return false;
    }
    if (*length > 0 && m_request.header("expect").toLower() == "100-continue") {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    m_remaining = *length;
    m_phase = Phase::body;
    return true;
}

bool HttpConnection::takeRemaining()
{
    if (m_remaining > 0) {
        const QByteArray part = m_socket->read(m_remaining);
        m_request.body += part;
        m_remaining -= part.size();
    }
    return m_remaining <= 0;
}

bool HttpConnection::readBody()
{
    if (takeRemaining()) {
        deliver();
    }
    return false;
}

bool HttpConnection::readChunked()
{
    if (m_chunkData) {
        if (!takeRemaining()) {
            return false;
        }
        if (m_socket->bytesAvailable() < 2) {
            return false;
        }
        if (m_socket->read(2) != "\r\n") {
            fail(400, QStringLiteral("bad_request"));
            return false;
        }
        m_chunkData = false;
        return true;
    }
    const QByteArray seen = m_socket->peek(kLineLimit);
    const qsizetype end = seen.indexOf("\r\n");
    if (end < 0) {
        if (seen.size() >= kLineLimit) {
            fail(400, QStringLiteral("bad_request"));
        }
        return false;
    }
    m_socket->skip(end + 2);
    if (m_remaining < 0) {
        // Trailers after the last chunk, up to the empty line.
        if (end == 0) {
            deliver();
        }
        return end != 0;
    }
    QByteArray sizeText = seen.left(end);
    if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0) {
        sizeText.truncate(semicolon);
    }
    bool ok = false;
    const qint64 size = sizeText.trimmed().size() <= 15 ? sizeText.trimmed().toLongLong(&ok, 16) : -1;
    if (!ok || size < 0) {
        fail(400, QStringLiteral("bad_request"));
        return false;
    }
    if (m_request.body.size() + size > m_limits.bodyLimit()) {
        // Counted as it arrives: the body is cut at the limit.
        fail(413, QStringLiteral("body_too_large"));
        return false;
    }
    if (size == 0) {
        m_remaining = -1;
        return true;
    }
    m_remaining = size;
    m_chunkData = true;
    return true;
}

void HttpConnection::deliver()
{
    m_phase = Phase::handling;
    armTimers();
    auto reply = std::make_shared<PendingReply>(this);
    m_serve(std::move(m_request), std::move(reply));
    m_request = HttpRequest();
}

void HttpConnection::respond(const HttpResponse& response)
{
    if (!open() || m_phase != Phase::handling) {
        return;
    }
    m_socket->write(serialise(response, m_keepAlive));
    if (!m_keepAlive) {
        endAfterWrite();
        return;
    }
    m_phase = Phase::head;
    armTimers();
    // Queued: the next request on this connection never starts inside the answer to this one.
    QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

void HttpConnection::abort()
{
    m_socket->abort();
    gone();
}

void HttpConnection::fail(int status, const QString& detail)
{
    refuse(HttpResponse::error(status, detail));
}

void HttpConnection::refuse(const HttpResponse& response)
{
    if (m_phase == Phase::closed) {
        return;
    }
    if (m_phase == Phase::draining) {
        // The request's time-out ends the lingering too.
        endAfterWrite();
        return;
    }
    m_socket->write(serialise(response, false));
    if (response.status == 408) {
        endAfterWrite();
        return;
    }
    // The answer is sent whole, then our side is shut: the peer reads the answer and its end
    // while we drop what it still sends.
    m_phase = Phase::draining;
    m_socket->skip(m_socket->bytesAvailable());
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::shutWhenWritten);
    shutWhenWritten();
    armTimers();
}

void HttpConnection::shutWhenWritten()
{
    if (m_phase == Phase::draining && m_socket->bytesToWrite() == 0 && m_socket->socketDescriptor() >= 0) {
        disconnect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::shutWhenWritten);
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    }
}

void HttpConnection::endAfterWrite()
{
    m_phase = Phase::closed;
    armTimers();
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        gone();
    }
}

void HttpConnection::gone()
{
    if (m_gone) {
        return;
    }
    m_gone = true;
    m_phase = Phase::closed;
    armTimers();
    Q_EMIT finished();
    m_socket->deleteLater();
    deleteLater();
}

}  // namespace sorvantik::server
