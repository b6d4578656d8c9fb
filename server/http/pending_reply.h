#pragma once

#include "server/http/http_response.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <optional>

namespace sorvantik::server {

// The way back of one request: answer it, now or later, or close its connection without an
// answer. Only the first of these acts; a connection the peer closed meanwhile takes nothing.
class PendingReply
{
public:
    PendingReply(QHttpServerResponder&& responder, QTcpSocket* socket);

    void send(const HttpResponse& response);
    void drop();

private:
    bool open() const;

    std::optional<QHttpServerResponder> m_responder;
    QPointer<QTcpSocket> m_socket;
    bool m_done = false;
};

}  // namespace sorvantik::server
