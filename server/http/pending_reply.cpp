#include "server/http/pending_reply.h"

namespace sorvantik::server {

PendingReply::PendingReply(QHttpServerResponder&& responder, QTcpSocket* socket)
    : m_socket(socket)
{
    m_responder.emplace(std::move(responder));
}

bool PendingReply::open() const
{
    return !m_done && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void PendingReply::send(const HttpResponse& response)
{
    if (!open()) {
        return;
    }
    m_done = true;
    m_responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto& [name, value] : response.headers) {
        m_responder->writeHeader(name, value);
    }
    m_responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
    m_responder->writeBody(response.body);
}

void PendingReply::drop()
{
    if (!open()) {
        return;
    }
    m_done = true;
    m_socket->abort();
}

}  // namespace sorvantik::server
