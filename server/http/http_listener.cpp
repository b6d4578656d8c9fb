#include "server/http/http_listener.h"

namespace sorvantik::server {

HttpListener::HttpListener(Serve serve, ListenerLimits limits, QObject* parent)
    : QObject(parent)
    , m_serve(std::move(serve))
    , m_limits(std::move(limits))
    , m_webSockets(QStringLiteral("sorvantik-server"), QWebSocketServer::NonSecureMode)
{
    m_tcp.setMaxPendingConnections(m_limits.maxConnections);
    connect(&m_tcp, &QTcpServer::pendingConnectionAvailable, this, &HttpListener::accept);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &HttpListener::newWebSocketConnection);
}

HttpListener::~HttpListener()
{
    // Before the sockets go with the TCP server: their connections must not hear of it.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

quint16 HttpListener::listen(const QHostAddress& address, quint16 port)
{
    return m_tcp.listen(address, port) ? m_tcp.serverPort() : 0;
}

bool HttpListener::hasPendingWebSocketConnections() const
{
    return m_webSockets.hasPendingConnections();
}

std::unique_ptr<QWebSocket> HttpListener::nextPendingWebSocketConnection()
{
    return std::unique_ptr<QWebSocket>(m_webSockets.nextPendingConnection());
}

void HttpListener::accept()
{
    while (QTcpSocket* socket = m_tcp.nextPendingConnection()) {
        if (m_open >= m_limits.maxConnections) {
            // Answered before anything is read from it.
            socket->write(HttpConnection::answerText(
                HttpResponse::error(503, QStringLiteral("too_many_connections")).withHeader("Retry-After", "5")));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        ++m_open;
        auto* connection = new HttpConnection(
            socket, m_limits, m_serve, [this](QTcpSocket* upgraded) { m_webSockets.handleConnection(upgraded); }, this);
        connect(connection, &HttpConnection::finished, this, [this] { --m_open; });
    }
}

}  // namespace sorvantik::server
