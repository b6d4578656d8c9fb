#pragma once

#include "server/http/http_response.h"

#include <QPointer>

namespace sorvantik::server {

class HttpConnection;

// The way back of one request: answer it, now or later, or close its connection without an
// answer. Only the first of these acts; a connection the peer closed meanwhile takes nothing.
class PendingReply
{
public:
    explicit PendingReply(HttpConnection* connection);

    void send(const HttpResponse& response);
    void drop();

private:
    bool open() const;

    QPointer<HttpConnection> m_connection;
    bool m_done = false;
};

}  // namespace sorvantik::server
