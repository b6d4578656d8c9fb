/*
 * Passes one answer or one abort on to the connection, both behind the same open() check.
 */
#include "server/http/pending_reply.h"

#include "server/http/http_connection.h"

namespace sorvantik::server {

PendingReply::PendingReply(HttpConnection* connection)
    : m_connection(connection)
{
}

bool PendingReply::open() const
{
    return !m_done && m_connection && m_connection->open();
}

void PendingReply::send(const HttpResponse& response)
{
    if (!open()) {
        return;
    }
    // Set before the call, so a nested send() or drop() stops at open().
    m_done = true;
    m_connection->respond(response);
}

void PendingReply::drop()
{
    if (!open()) {
        return;
    }
    m_done = true;
    m_connection->abort();
}

}  // namespace sorvantik::server
