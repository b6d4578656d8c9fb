#pragma once

#include "server/core/server_state.h"
#include "server/http/http_request.h"
#include "server/http/http_response.h"

#include <QHash>

#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace sorvantik::server {

// The signal channels of /sync/ws: one socket per device, opened with a single-use ticket. A
// channel answers PING with PONG and receives {"type":"sync"} when its account's data changed
// elsewhere. A channel whose session is revoked or expired is closed with 1008.
class SignalHub : public QObject
{
public:
    explicit SignalHub(ServerState& state, QObject* parent = nullptr);
    ~SignalHub() override;

    // At most this many channels of one account are open (or opening) at once.
    static constexpr qsizetype kMaxChannelsPerAccount = 32;

    // Decides an upgrade to /sync/ws?client_id=…&ticket=… before it is made: uses up the ticket and
    // judges its session; an account with kMaxChannelsPerAccount channels is refused (429). Throws
    // when the database fails.
    std::optional<HttpResponse> admit(const HttpRequest& request);
    // The socket of an admitted upgrade; one with a bad ticket is closed with 1008 (the app then
    // fetches a fresh ticket at once).
    void adopt(std::unique_ptr<QWebSocket> socket);

    // Sends the sync frame to the account's channels, all but those of one device when given, here
    // and in the other server processes of the database; gives the number reached here.
    int signal(const QString& accountId, const std::optional<QString>& exceptClientId = std::nullopt,
               const std::optional<QString>& onlyClientId = std::nullopt);
    // Closes the channels whose session no longer counts, as the database says. Run after whatever
    // may have ended sessions here (the harness's hooks, a request that revoked some).
    void recheckSessions();
    void closeAll(QWebSocketProtocol::CloseCode code);

    // The harness's hold. A target is a channel id (a number) or a client id (text).
    nlohmann::ordered_json list() const;
    int sendText(const nlohmann::ordered_json& target, const QString& text);
    int sendBinary(const nlohmann::ordered_json& target, const QByteArray& bytes);
    int close(const nlohmann::ordered_json& target, int code, bool abort);
    int setPong(const nlohmann::ordered_json& target, bool pong);

private:
    struct Channel
    {
        int id = 0;
        QWebSocket* socket = nullptr;
        QString accountId;
        QString sessionId;
        QString clientId;
        qint64 expiresMs = 0;
        int pings = 0;
        bool pong = true;
    };

    static constexpr const char* kSignalChannel = "sorvantik_signal";

    // The sync frame to this process's channels.
    int deliver(const QString& accountId, const std::optional<QString>& exceptClientId,
                const std::optional<QString>& onlyClientId);
    // Sessions also end by the clock alone. In one process that is all the timer has to look at;
    // beside other processes (PostgreSQL) their revocations are read as well.
    void checkClock();
    void closeEnded(const std::vector<QWebSocket*>& ended);
    void onText(QWebSocket* socket, const QString& text);
    void forget(QWebSocket* socket);
    std::vector<Channel*> targets(const nlohmann::ordered_json& target);
    static void refuse(QWebSocket* socket);

    // An upgrade admitted, its handshake not ended yet; by ticket.
    struct Admitted
    {
        std::optional<Session> session;
        qint64 sinceMs = 0;
    };
    // What a handshake may take before its admission lapses.
    static constexpr qint64 kHandshakeMs = 30'000;

    ServerState& m_state;
    QHash<QString, Admitted> m_admitted;
    std::vector<Channel> m_channels;
    int m_nextId = 1;
    QTimer m_expiry;
};

}  // namespace sorvantik::server
