/*
 * Hands text frames to web sockets that wait under an id. adopt registers a socket in m_receivers;
 * relay sends to it there or, when the store is shared, notifies kChannel so that the process
 * holding the socket sends the frame. The table web_login_receivers records which process, by its
 * m_owner, holds an id. m_lock guards the map alone and is released before database and socket
 * calls.
 */
#include "server/auth/web_login_relay.h"

#include "server/http/http_failure.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace sorvantik::server {

namespace {

const QString kChannel = QStringLiteral("sorvantik_web_login");

}  // namespace

bool isWebLoginSid(const QString& sid)
{
    static const QRegularExpression kUuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return kUuid.match(sid).hasMatch();
}

WebLoginRelay::WebLoginRelay(ServerStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_owner(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Malformed messages are ignored, and send drops a frame whose id has no receiver in this
    // process.
    m_store.listen(kChannel, this,
                   [this](const QString& payload) {
                       const auto heard = nlohmann::ordered_json::parse(payload.toStdString(), nullptr, false);
                       if (heard.is_object() && heard.value("sid", nlohmann::ordered_json()).is_string()
                           && heard.value("text", nlohmann::ordered_json()).is_string()) {
                           send(QString::fromStdString(heard["sid"].get<std::string>()),
                                QString::fromStdString(heard["text"].get<std::string>()));
                       }
                   },
                   {});
}

// Searches by socket, not by id: once adopt has replaced a receiver, the old socket's disconnect
// finds nothing and leaves the new entry and its row alone.
void WebLoginRelay::forget(QWebSocket* receiver)
{
    QString sid;
    {
        const QMutexLocker lock(&m_lock);
        for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
            if (it->second == receiver) {
                sid = it->first;
                m_receivers.erase(it);
                break;
            }
        }
    }
    if (!sid.isEmpty() && m_store.shared()) {
        try {
            // The owner is part of the condition because another process may have taken over the
            // id; its row must stay.
            m_store.execute(QStringLiteral("DELETE FROM web_login_receivers WHERE sid = ? AND owner = ?"),
                            {sid, m_owner});
        } catch (const std::exception&) {
            // Out of reach: the row names this process, which relays nothing for a receiver it lacks.
        }
    }
}

void WebLoginRelay::adopt(std::unique_ptr<QWebSocket> socket, const QString& sid)
{
    // Ownership passes to this object as Qt parent. The disconnect handler is connected before the
    // id is checked, so a refused socket is deleted as well.
    QWebSocket* receiver = socket.release();
    receiver->setParent(this);
    connect(receiver, &QWebSocket::disconnected, this, [this, receiver] {
        forget(receiver);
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
    if (m_store.shared()) {
        try {
            // The newest receiver of an id counts, at whichever process it connected.
            m_store.execute(QStringLiteral("INSERT INTO web_login_receivers (sid, owner) VALUES (?, ?) ON CONFLICT "
                                           "(sid) DO UPDATE SET owner = excluded.owner"),
                            {sid, m_owner});
        } catch (const std::exception&) {
            // The database is out of reach: the receiver hears what this process relays, and
            // takes a new id within a minute anyway.
        }
    }
    // Closed after the lock is released, since a disconnect may run forget, which takes the same
    // non-recursive mutex.
    if (previous) {
        previous->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

bool WebLoginRelay::relay(const QString& sid, const QString& text)
{
    bool here = false;
    {
        const QMutexLocker lock(&m_lock);
        here = m_receivers.contains(sid);
    }
    if (here) {
        // Runs at once on this object's thread and is queued from another, as a socket must be
        // used on its own thread. send looks the receiver up again because it may have left by
        // then.
        QMetaObject::invokeMethod(
            this, [this, sid, text] { send(sid, text); }, Qt::AutoConnection);
        return true;
    }
    // Asked only when the id is not held here, so local delivery needs no database.
    if (!m_store.shared()
        || !m_store.selectOne(QStringLiteral("SELECT owner FROM web_login_receivers WHERE sid = ?"), {sid})) {
        return false;
    }
    // Limits only frames that travel through the database; a local receiver was served above.
    if (text.size() > kMaxRemoteFrame) {
        throw HttpFailure(413, QStringLiteral("body_too_large"));
    }
    m_store.notify(kChannel,
                   QString::fromStdString(
                       nlohmann::ordered_json{{"sid", sid.toStdString()}, {"text", text.toStdString()}}.dump()));
    return true;
}

bool WebLoginRelay::send(const QString& sid, const QString& text)
{
    QWebSocket* receiver = nullptr;
    {
        const QMutexLocker lock(&m_lock);
        const auto it = m_receivers.find(sid);
        receiver = it == m_receivers.end() ? nullptr : it->second;
    }
    // A receiver gone in between has left; the frame goes nowhere.
    if (!receiver) {
        return false;
    }
    receiver->sendTextMessage(text);
    // Writes out what is buffered now instead of waiting for the event loop.
    receiver->flush();
    return true;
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

// The map is emptied before the sockets close, so each disconnect finds nothing to forget and
// cannot disturb this loop. One DELETE by owner then replaces a statement per receiver.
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
    if (m_store.shared()) {
        try {
            m_store.execute(QStringLiteral("DELETE FROM web_login_receivers WHERE owner = ?"), {m_owner});
        } catch (const std::exception&) {
            // On the way out with the database out of reach: rows naming this process relay nothing.
        }
    }
}

}  // namespace sorvantik::server
