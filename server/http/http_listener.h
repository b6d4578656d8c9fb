#pragma once

#include "server/http/http_request.h"
#include "server/http/pending_reply.h"

#include <QAbstractHttpServer>

#include <functional>
#include <memory>

namespace sorvantik::server {

// One HTTP listener: turns each request into a plain HttpRequest and hands it, with its way
// back, to the server. WebSocket upgrades arrive through newWebSocketConnection.
class HttpListener : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Serve = std::function<void(HttpRequest, std::shared_ptr<PendingReply>)>;

    explicit HttpListener(Serve serve, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Serve m_serve;
};

}  // namespace sorvantik::server
