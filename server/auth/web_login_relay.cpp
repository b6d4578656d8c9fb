#include "server/auth/web_login_relay.h"

#include <QMutexLocker>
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
        const QMutexLocker lock(&m_lock);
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
    QWebSocket* previous = nullptr;
    {
        const QMutexLocker lock(&m_lock);
        if (const auto it = m_receivers.find(sid); it != m_receivers.end()) {
            previous = it->second;
            m_receivers.erase(it);
        }
        m_receivers[sid] = receiver;
    }
    if (previous) {
        previous->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

bool WebLoginRelay::relay(const QString& sid, const QString& text)
{
    {
        const QMutexLocker lock(&m_lock);
        if (!m_receivers.contains(sid)) {
            return false;
        }
    }
    QMetaObject::invokeMethod(
        this, [this, sid, text] { send(sid, text); }, Qt::AutoConnection);
    return true;
}

void WebLoginRelay::send(const QString& sid, const QString& text)
{
    QWebSocket* receiver = nullptr;
    {
        const QMutexLocker lock(&m_lock);
        const auto it = m_receivers.find(sid);
        receiver = it == m_receivers.end() ? nullptr : it->second;
    }
    // A receiver gone in between has left; the frame goes nowhere.
    if (receiver) {
        receiver->sendTextMessage(text);
        receiver->flush();
    }
}

QStringList WebLoginRelay::sids() const
{
    const QMutexLocker lock(&m_lock);
    QStringList sids;
    for (const auto& [sid, receiver] : m_receivers) {
        sids.append(sid);
    }
    return sids;
}

void WebLoginRelay::closeAll()
{
    std::map<QString, QWebSocket*> receivers;
    {
        const QMutexLocker lock(&m_lock);
        receivers.swap(m_receivers);
    }
    for (const auto& [sid, receiver] : receivers) {
        receiver->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

}  // namespace sorvantik::server
