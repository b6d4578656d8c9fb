#pragma once

#include "server/http/http_connection.h"
#include "server/http/listener_limits.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace sorvantik::server {

// One HTTP listener: accepts connections up to its cap, reads each request within its limits
// before any of it is handled, and hands it, with its way back, to the server. WebSocket
// upgrades go to its WebSocket server and arrive through newWebSocketConnection.
class HttpListener : public QObject
{
    Q_OBJECT

public:
    using Serve = HttpConnection::Serve;

    HttpListener(Serve serve, ListenerLimits limits, QObject* parent = nullptr);
    ~HttpListener() override;

    // The port taken, 0 when the address or port is not available.
    quint16 listen(const QHostAddress& address, quint16 port);
    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();
    int openConnections() const noexcept { return m_open; }

Q_SIGNALS:
    void newWebSocketConnection();

private:
    void accept();

    Serve m_serve;
    ListenerLimits m_limits;
    QTcpServer m_tcp;
    QWebSocketServer m_webSockets;
    int m_open = 0;
};

}  // namespace sorvantik::server
