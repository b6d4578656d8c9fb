#pragma once

#include "server/admin/account_admin_routes.h"
#include "server/admin/harness_routes.h"
#include "server/admin/sync_admin_routes.h"
#include "server/auth/account_routes.h"
#include "server/auth/key_routes.h"
#include "server/auth/sign_in_routes.h"
#include "server/auth/web_login_relay.h"
#include "server/core/handler_pool.h"
#include "server/core/server_state.h"
#include "server/holidays/holiday_routes.h"
#include "server/http/fault_rules.h"
#include "server/http/http_listener.h"
#include "server/http/pending_reply.h"
#include "server/http/request_log.h"
#include "server/http/router.h"
#include "server/sync/signal_hub.h"
#include "server/sync/sync_routes.h"
#include "server/sync/sync_service.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik::server {

struct ServerOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0;  // 0: any free port
    // The harness's listener (always on 127.0.0.1), only when asked for.
    bool admin = false;
    quint16 adminPort = 0;
    // Holds the token secret, and the SQLite database unless `database` names another.
    QString dataDir;
    // "sqlite:<file>" or "postgresql://…"; empty: server.sqlite in the data folder.
    QString database;
    ServerConfig config;
    // Time-outs and the connection cap of both listeners; their body limit is the configured one.
    ListenerLimits limits;
    // How often expired sessions, tickets and tokens are deleted.
    std::chrono::milliseconds sweepInterval{10 * 60 * 1000};
    // The threads that run the handlers; the listener's thread only reads, routes and answers.
    int workers = HandlerPool::defaultWorkers();
    // Runs on the listener's thread a second after the handlers' last work of a burst.
    std::function<void()> afterBurst;
    // What GET /holidays hands out: the imported set of the data folder, else the shipped data set.
    HolidayCatalog holidays;
};

// The server: its state, the endpoint groups on the public listener, and the harness's hooks
// on the admin listener. The endpoint groups of a later area install their routes beside these.
// Public requests are handled on the pool, one account's in arrival order; the harness's hooks run
// on the listener's thread while no handler runs.
class ServerApp : public QObject
{
public:
    // Requests of one account in hand at once (queued or running); more are refused with 429.
    static constexpr int kMaxRequestsPerAccount = 64;

    explicit ServerApp(ServerOptions options);
    // Closes the signal channels with 1001 and the web-login receivers.
    ~ServerApp() override;

    // Throws StateError when a listener cannot take its port.
    void start();
    quint16 port() const noexcept { return m_port; }
    std::optional<quint16> adminPort() const noexcept { return m_adminPort; }
    ServerState& state() noexcept { return m_state; }

private:
    static QByteArray tokenSecret(const QString& dataDir);
    ListenerLimits limits() const;
    QCoro::Task<void> servePublic(HttpRequest request, std::shared_ptr<PendingReply> reply);
    QCoro::Task<void> serveCaught(HttpRequest request, std::shared_ptr<PendingReply> reply, std::optional<QString> key);
    QCoro::Task<void> serveAdmin(HttpRequest request, std::shared_ptr<PendingReply> reply);
    FaultSubject subjectOf(const HttpRequest& request, const std::optional<Session>& session) const;
    // The account a bearer token names (its signature checked, nothing else): requests of one
    // account are handled in arrival order.
    std::optional<QString> orderKeyOf(const HttpRequest& request) const;
    QCoro::Task<void> sweep();
    void acceptWebSockets();

    // Counts a request of an account while it is in hand.
    class InHand
    {
    public:
        InHand(QHash<QString, int>& counts, const std::optional<QString>& key);
        ~InHand();
        InHand(const InHand&) = delete;
        InHand& operator=(const InHand&) = delete;

    private:
        QHash<QString, int>& m_counts;
        std::optional<QString> m_key;
    };

    ServerOptions m_options;
    QHash<QString, int> m_inHand;
    ServerState m_state;
    WebLoginRelay m_relay{m_state.store};
    SignalHub m_hub{m_state};
    SyncService m_sync{m_state, m_hub};
    FaultRules m_faults;
    RequestLog m_log;
    Router m_public;
    Router m_admin;
    SignInRoutes m_signIn{m_state, m_relay};
    AccountRoutes m_account{m_state};
    KeyRoutes m_keys{m_state};
    SyncRoutes m_syncRoutes{m_state, m_sync};
    HolidayRoutes m_holidays{m_state, m_options.holidays};
    AccountAdminRoutes m_accountAdmin{m_state};
    HarnessRoutes m_harness{m_state, m_faults, m_log, m_relay};
    SyncAdminRoutes m_syncAdmin{m_state, m_sync};
    HttpListener m_listener;
    std::unique_ptr<HttpListener> m_adminListener;
    QTimer m_sweepTimer;
    quint16 m_port = 0;
    std::optional<quint16> m_adminPort;
    // Last: it goes first, waiting for the handlers that still use everything above.
    HandlerPool m_handlers{m_options.workers, m_options.afterBurst};
};

}  // namespace sorvantik::server
