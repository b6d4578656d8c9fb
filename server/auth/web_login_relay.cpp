#include "server/auth/web_login_relay.h"

#include <QRegularExpression>

namespace sorvantik::server {

bool isWebLoginSid(const QString& sid)
{
    static const QRegularExpression kUuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return kUuid.match(sid).hasMatch();
}

void WebLoginRelay::adopt(std::unique_ptr<QWebSocket> socket, const QString& sid)
{
    QWebSocket* receiver = socket.release();
    receiver->setParent(this);
    connect(receiver, &QWebSocket::disconnected, this, [this, receiver] {
        for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
            if (it->second == receiver) {
                m_receivers.erase(it);
                break;
            }
        }
        receiver->deleteLater();
    });
    if (!isWebLoginSid(sid)) {
        receiver->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    if (const auto it = m_receivers.find(sid); it != m_receivers.end()) {
        QWebSocket* previous = it->second;
        m_receivers.erase(it);
        previous->close(QWebSocketProtocol::CloseCodeNormal);
    }
    m_receivers[sid] = receiver;
}

bool WebLoginRelay::relay(const QString& sid, const QString& text)
{
    const auto it = m_receivers.find(sid);
    if (it == m_receivers.end()) {
        return false;
    }
    it->second->sendTextMessage(text);
    it->second->flush();
    return true;
}

QStringList WebLoginRelay::sids() const
{
    QStringList sids;
    for (const auto& [sid, receiver] : m_receivers) {
        sids.append(sid);
    }
    return sids;
}

void WebLoginRelay::closeAll()
{
    const auto receivers = m_receivers;
    m_receivers.clear();
    for (const auto& [sid, receiver] : receivers) {
        receiver->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

}  // namespace sorvantik::server
