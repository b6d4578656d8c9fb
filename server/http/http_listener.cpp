#include "server/http/http_listener.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sorvantik::server {

namespace {

QByteArray busyAnswer()
{
    return HttpConnection::answerText(
        HttpResponse::error(503, QStringLiteral("too_many_connections")).withHeader("Retry-After", "5"));
}

// Answers 503 on a socket the listener will not serve and closes it. What the peer sent already
// is read first: closing with bytes unread would reset the connection, and the answer with it.
void refuseAndClose(int peer)
{
    static const QByteArray answer = busyAnswer();
    [[maybe_unused]] const auto sent = ::send(peer, answer.constData(), std::size_t(answer.size()), MSG_NOSIGNAL);
    ::shutdown(peer, SHUT_WR);
    char unread[4096];
    for (int i = 0; i < 16 && ::recv(peer, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(peer);
}

}  // namespace

HttpListener::HttpListener(Serve serve, ListenerLimits limits, Admit admit, QObject* parent)
    : QObject(parent)
    , m_serve(std::move(serve))
    , m_limits(std::move(limits))
    , m_admit(std::move(admit))
    , m_webSockets(QStringLiteral("sorvantik-server"), QWebSocketServer::NonSecureMode)
    , m_spare(::open("/dev/null", O_RDONLY | O_CLOEXEC))
{
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &HttpListener::newWebSocketConnection);
    m_resume.setSingleShot(true);
    m_resume.setInterval(100);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        if (m_accepting) {
            m_accepting->setEnabled(true);
        }
    });
}

HttpListener::~HttpListener()
{
    // Before the sockets go: their connections must not hear of it.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
    if (m_spare >= 0) {
        ::close(m_spare);
    }
}

quint16 HttpListener::listen(const QHostAddress& address, quint16 port)
{
    if (!m_tcp.listen(address, port)) {
        return 0;
    }
    // Qt's own accepting takes a lack of descriptors for a passing state and tries again at once,
    // forever, while the queue waits: this listener accepts itself.
    m_tcp.pauseAccepting();
    m_accepting = std::make_unique<QSocketNotifier>(m_tcp.socketDescriptor(), QSocketNotifier::Read);
    connect(m_accepting.get(), &QSocketNotifier::activated, this, &HttpListener::accept);
    return m_tcp.serverPort();
}

bool HttpListener::hasPendingWebSocketConnections() const
{
    return m_webSockets.hasPendingConnections();
}

std::unique_ptr<QWebSocket> HttpListener::nextPendingWebSocketConnection()
{
    std::unique_ptr<QWebSocket> socket(m_webSockets.nextPendingConnection());
    // After the closing handshake Qt may leave the TCP connection open (and counted) until the
    // peer ends it: it ends with the WebSocket.
    connect(socket.get(), &QWebSocket::disconnected, socket.get(), &QWebSocket::abort);
    connect(socket.get(), &QWebSocket::disconnected, this,
            [this] { QTimer::singleShot(0, this, &HttpListener::dropClosedUpgrades); });
    return socket;
}

void HttpListener::dropClosedUpgrades()
{
    // Neither the WebSocket nor its server deletes the socket under it: closed, it goes here
    // (the WebSocket notices). Outside any of its signals, so directly.
    m_upgraded.removeIf([](const QPointer<QTcpSocket>& socket) {
        if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
            return false;
        }
        delete socket.data();
        return true;
    });
}

void HttpListener::refuseWaiting()
{
    // With the spare descriptor given up, each waiting connection is taken, told and closed,
    // rather than left in the queue until its peer gives up.
    if (m_spare >= 0) {
        ::close(m_spare);
        for (int peer = -1;
             (peer = ::accept4(int(m_tcp.socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            refuseAndClose(peer);
        }
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // The queue is empty now, or (no spare) still waits: accepting goes on shortly either way.
    m_accepting->setEnabled(false);
    m_resume.start();
}

void HttpListener::accept()
{
    for (;;) {
        const int descriptor = ::accept4(int(m_tcp.socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE) {
                refuseWaiting();
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of kernel memory and the like: tried again shortly, not in a tight loop.
                m_accepting->setEnabled(false);
                m_resume.start();
            }
            return;
        }
        if (*m_open >= m_limits.maxConnections) {
            // Answered before anything is read from it.
            refuseAndClose(descriptor);
            continue;
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(descriptor);
            continue;
        }
        // Counted until the socket is gone: as an HTTP connection, or later as a WebSocket.
        ++*m_open;
        connect(socket, &QObject::destroyed, [open = m_open] { --*open; });
        new HttpConnection(
            socket, m_limits, m_serve, m_admit,
            [this](QTcpSocket* upgraded) {
                dropClosedUpgrades();
                m_upgraded.append(upgraded);
                m_webSockets.handleConnection(upgraded);
            },
            this);
    }
}

}  // namespace sorvantik::server
