/*
 * Keeps the WebSocket channels of connected devices and sends them a short frame when their
 * account has something to fetch. An upgrade first passes admit, which leaves the session under
 * its ticket; adopt picks it up there and turns the socket into a channel. Signals go out through
 * the store's channel for other processes and straight to the local sockets. A timer that runs
 * while channels exist closes those whose session has ended. The channel list has no lock, so
 * calls must come from one thread.
 */
#include "server/sync/signal_hub.h"

#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

const QString kSyncFrame = QStringLiteral("{\"type\":\"sync\"}");

}  // namespace

SignalHub::SignalHub(ServerState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
    m_expiry.setInterval(1000);
    connect(&m_expiry, &QTimer::timeout, this, &SignalHub::checkClock);
    // Server processes on one PostgreSQL database pass their signals on to each other. Signals sent
    // while this process could not hear them are lost: once it hears again, every device is told to
    // look.
    m_state.store.listen(
        QString::fromLatin1(kSignalChannel), this,
        [this](const QString& payload) {
            const auto text = [](const nlohmann::ordered_json& value) {
                return value.is_string() ? std::optional<QString>(QString::fromStdString(value.get<std::string>()))
                                         : std::nullopt;
            };
            // With exceptions turned off, malformed text parses to a discarded value, which is not
            // an object and is ignored. Only the account is required; a null "except" or "only"
            // means that this filter does not apply.
            const auto heard = nlohmann::ordered_json::parse(payload.toStdString(), nullptr, false);
            if (heard.is_object() && text(heard.value("account", nlohmann::ordered_json()))) {
                deliver(*text(heard["account"]), text(heard.value("except", nlohmann::ordered_json())),
                        text(heard.value("only", nlohmann::ordered_json())));
            }
        },
        [this] {
            for (const Channel& channel : m_channels) {
                channel.socket->sendTextMessage(kSyncFrame);
            }
        });
}

SignalHub::~SignalHub()
{
    closeAll(QWebSocketProtocol::CloseCodeGoingAway);
}

void SignalHub::refuse(QWebSocket* socket)
{
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    socket->flush();
}

// An empty result lets the upgrade go on, while a response refuses it. The session is kept until
// adopt, because the ticket cannot be redeemed again when the socket arrives.
std::optional<HttpResponse> SignalHub::admit(const HttpRequest& request)
{
    const qint64 nowMs = m_state.clock.now().epochMillis();
    // Upgrades whose handshake never ended.
    const auto steadyMs = [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    m_admitted.removeIf([&](const auto& entry) { return entry.value().sinceMs < steadyMs() - kHandshakeMs; });

    const QString ticket = request.query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
    // The ticket is used up first, then its session is judged again: a revocation after the
    // ticket was issued still keeps the channel shut.
    const auto sessionId = ticket.isEmpty() ? std::nullopt : m_state.tickets.redeem(ticket, nowMs);
    std::optional<Session> session = sessionId ? m_state.sessions.byId(*sessionId) : std::nullopt;
    if (session && !m_state.sessions.stillCounting({session->id}, nowMs).contains(session->id)) {
        session.reset();
    }
    if (session) {
        // Waiting handshakes count along with open channels. Otherwise many upgrades could be
        // admitted at once, before the first of them had become a channel, and pass the limit
        // together.
        qsizetype open = std::count_if(m_channels.begin(), m_channels.end(),
                                       [&](const Channel& channel) { return channel.accountId == session->accountId; });
        for (const Admitted& admitted : std::as_const(m_admitted)) {
            open += admitted.session && admitted.session->accountId == session->accountId ? 1 : 0;
        }
        if (open >= kMaxChannelsPerAccount) {
            return HttpResponse::error(429, QStringLiteral("too_many_channels")).withHeader("Retry-After", "30");
        }
    }
    // A bad ticket is let through too: its channel is closed with 1008, which the app answers
    // with a fresh ticket at once.
    m_admitted.insert(ticket, Admitted{std::move(session), steadyMs()});
    return std::nullopt;
}

void SignalHub::adopt(std::unique_ptr<QWebSocket> owned)
{
    // Ownership moves from the unique_ptr to the hub as QObject parent.
    QWebSocket* socket = owned.release();
    socket->setParent(this);
    // Connected before the session is judged, so that a refused socket is cleaned up as well. It
    // is deleted later because it is the sender of the signal being handled.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        forget(socket);
        socket->deleteLater();
    });
    const QUrlQuery query(socket->requestUrl());
    const QString clientId = query.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    // Taking the entry out lets one admission serve one socket. A ticket without an entry gives a
    // default one with no session, which is refused just below.
    const std::optional<Session> session =
        m_admitted.take(query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded)).session;
    // A session tied to a client id accepts only that id; an untied one accepts any id that is not
    // empty.
    if (!session || clientId.isEmpty() || (session->clientId && *session->clientId != clientId)) {
        refuse(socket);
        return;
    }
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    m_channels.push_back(
        Channel{m_nextId++, socket, session->accountId, session->id, clientId, session->expiresMs, 0, true});
    // Starting a running timer would begin its interval anew, and frequent connections could then
    // keep putting off the check.
    if (!m_expiry.isActive()) {
        m_expiry.start();
    }
}

void SignalHub::onText(QWebSocket* socket, const QString& text)
{
    for (Channel& channel : m_channels) {
        if (channel.socket != socket || text != QLatin1String("PING")) {
            continue;
        }
        // Pings are counted even while replies are switched off, so list() still shows that the
        // device is sending them.
        ++channel.pings;
        if (channel.pong) {
            socket->sendTextMessage(QStringLiteral("PONG"));
        }
    }
}

// May be called twice for one socket: the closing paths remove the channel first, and the
// disconnected handler then finds nothing left to erase.
void SignalHub::forget(QWebSocket* socket)
{
    std::erase_if(m_channels, [socket](const Channel& channel) { return channel.socket == socket; });
    if (m_channels.empty()) {
        m_expiry.stop();
    }
}

// The result counts only the channels of this process; what other processes reach is not known
// here.
int SignalHub::signal(const QString& accountId, const std::optional<QString>& exceptClientId,
                      const std::optional<QString>& onlyClientId)
{
    const auto orNull = [](const std::optional<QString>& value) {
        return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
    };
    try {
        m_state.store.notify(QString::fromLatin1(kSignalChannel), QString::fromStdString(nlohmann::ordered_json{
                                                                      {"account", accountId.toStdString()},
                                                                      {"except", orNull(exceptClientId)},
                                                                      {"only",
                                                                       orNull(onlyClientId)}}.dump()));
    } catch (const std::exception&) {
        // The other processes tell their devices once they hear again; these hear it now.
    }
    return deliver(accountId, exceptClientId, onlyClientId);
}

int SignalHub::deliver(const QString& accountId, const std::optional<QString>& exceptClientId,
                       const std::optional<QString>& onlyClientId)
{
    int reached = 0;
    for (const Channel& channel : m_channels) {
        // With two devices on the account and one of them as the exception, the other gets the
        // frame and the result is 1. Naming the same device in both filters reaches nobody.
        if (channel.accountId != accountId || (exceptClientId && channel.clientId == *exceptClientId)
            || (onlyClientId && channel.clientId != *onlyClientId)) {
            continue;
        }
        channel.socket->sendTextMessage(kSyncFrame);
        ++reached;
    }
    return reached;
}

void SignalHub::recheckSessions()
{
    if (m_channels.empty()) {
        return;
    }
    // All sessions are asked for in one query, since this runs on every tick when the store is
    // shared.
    QStringList sessions;
    for (const Channel& channel : m_channels) {
        sessions.append(channel.sessionId);
    }
    QSet<QString> counting;
    try {
        counting = m_state.sessions.stillCounting(sessions, m_state.clock.now().epochMillis());
    } catch (const std::exception&) {
        // The database is out of reach: the channels are judged at the next look.
        return;
    }
    // The sockets are collected first, because closing them erases entries from the list that is
    // being walked.
    std::vector<QWebSocket*> ended;
    for (const Channel& channel : m_channels) {
        if (!counting.contains(channel.sessionId)) {
            ended.push_back(channel.socket);
        }
    }
    closeEnded(ended);
}

// With a shared store another process may end a session, so the database is asked. Otherwise the
// expiry copied when the channel opened decides, and a session expiring exactly now counts as
// ended.
void SignalHub::checkClock()
{
    if (m_state.store.shared()) {
        recheckSessions();
        return;
    }
    const qint64 nowMs = m_state.clock.now().epochMillis();
    std::vector<QWebSocket*> ended;
    for (const Channel& channel : m_channels) {
        if (channel.expiresMs <= nowMs) {
            ended.push_back(channel.socket);
        }
    }
    closeEnded(ended);
}

void SignalHub::closeEnded(const std::vector<QWebSocket*>& ended)
{
    for (QWebSocket* socket : ended) {
        // Removed before the close, so that no signal is sent to a channel that is shutting down.
        forget(socket);
        refuse(socket);
    }
}

void SignalHub::closeAll(QWebSocketProtocol::CloseCode code)
{
    // Works on a copy with the list already empty: a close may raise disconnected at once, and its
    // handler would otherwise erase from the list during the loop.
    const std::vector<Channel> channels = m_channels;
    m_channels.clear();
    m_expiry.stop();
    for (const Channel& channel : channels) {
        channel.socket->close(code);
        channel.socket->flush();
    }
}

Json SignalHub::list() const
{
    Json channels = Json::array();
    for (const Channel& channel : m_channels) {
        channels.push_back({{"id", channel.id},
                            {"account", channel.accountId.toStdString()},
                            {"client_id", channel.clientId.toStdString()},
                            {"sid", channel.sessionId.toStdString()},
                            {"pings", channel.pings},
                            {"pong", channel.pong}});
    }
    return channels;
}

// An integer picks a channel by id, a string picks every channel of that client id, and other
// values match nothing. The pointers lead into the list and hold only until a channel is added or
// removed.
std::vector<SignalHub::Channel*> SignalHub::targets(const Json& target)
{
    std::vector<Channel*> found;
    for (Channel& channel : m_channels) {
        if ((target.is_number_integer() && channel.id == target.get<int>())
            || (target.is_string() && channel.clientId.toStdString() == target.get<std::string>())) {
            found.push_back(&channel);
        }
    }
    return found;
}

int SignalHub::sendText(const Json& target, const QString& text)
{
    const auto found = targets(target);
    for (Channel* channel : found) {
        channel->socket->sendTextMessage(text);
    }
    return int(found.size());
}

int SignalHub::sendBinary(const Json& target, const QByteArray& bytes)
{
    const auto found = targets(target);
    for (Channel* channel : found) {
        channel->socket->sendBinaryMessage(bytes);
    }
    return int(found.size());
}

int SignalHub::close(const Json& target, int code, bool abort)
{
    // The sockets are copied out because the first forget() shifts the list and leaves the
    // pointers from targets() invalid.
    std::vector<QWebSocket*> sockets;
    for (Channel* channel : targets(target)) {
        sockets.push_back(channel->socket);
    }
    for (QWebSocket* socket : sockets) {
        forget(socket);
        // Aborting drops the connection without a close frame, so the code is not used in that
        // case.
        if (abort) {
            socket->abort();
        } else {
            socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
            socket->flush();
        }
    }
    return int(sockets.size());
}

// Takes effect from the next PING. The result counts the channels matched, including those that
// already had this setting.
int SignalHub::setPong(const Json& target, bool pong)
{
    const auto found = targets(target);
    for (Channel* channel : found) {
        channel->pong = pong;
    }
    return int(found.size());
}

}  // namespace sorvantik::server
