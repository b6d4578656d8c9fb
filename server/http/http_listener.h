#pragma once

#include "server/http/http_connection.h"
#include "server/http/listener_limits.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace sorvantik::server {

// One HTTP listener: accepts connections up to its cap, reads each request within its limits
// before any of it is handled, and hands it, with its way back, to the server. WebSocket
// upgrades that `admit` lets through go to its WebSocket server and arrive through
// newWebSocketConnection. The cap counts every socket it accepted until the socket is gone,
// WebSockets included. When the process runs out of file descriptors, waiting connections are
// refused (503) and closed, and accepting goes on shortly after.
class HttpListener : public QObject
{
    Q_OBJECT

public:
    using Serve = HttpConnection::Serve;
    using Admit = HttpConnection::Admit;

    HttpListener(Serve serve, ListenerLimits limits, Admit admit = {}, QObject* parent = nullptr);
    ~HttpListener() override;

    // The port taken, 0 when the address or port is not available.
    quint16 listen(const QHostAddress& address, quint16 port);
    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();
    int openConnections() const noexcept { return *m_open; }

Q_SIGNALS:
    void newWebSocketConnection();

private:
    void accept();
    // Out of file descriptors: the waiting connections are refused.
    void refuseWaiting();
    void dropClosedUpgrades();

    Serve m_serve;
    ListenerLimits m_limits;
    Admit m_admit;
    QTcpServer m_tcp;
    std::unique_ptr<QSocketNotifier> m_accepting;
    QWebSocketServer m_webSockets;
    // Shared with the sockets' ends, which may come after the listener's.
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
    // Kept open for the moment the process has no descriptor left: given up to take a waiting
    // connection and refuse it.
    int m_spare = -1;
    QTimer m_resume;
    // The sockets handed to the WebSocket server.
    QList<QPointer<QTcpSocket>> m_upgraded;
};

}  // namespace sorvantik::server
