#pragma once

#include "server/http/fault_rules.h"
#include "server/http/http_listener.h"
#include "server/http/request_log.h"
#include "server/http/router.h"
#include "server/webuntis/stand_in/stand_in_clock.h"
#include "server/webuntis/stand_in/untis_admin_routes.h"
#include "server/webuntis/stand_in/untis_rpc.h"

#include <QObject>

#include <memory>
#include <optional>

namespace sorvantik::server {

struct StandInOptions
{
    quint16 port = 0;  // 0: any free port
    // The harness's listener (request log, faults, clock, fixtures), only when asked for.
    bool admin = false;
    quint16 adminPort = 0;
    // {"schools": […]}: what the stand-in serves and what a reset returns to.
    nlohmann::ordered_json fixture;
};

// Our stand-in of a school's WebUntis server on 127.0.0.1: POST "/WebUntis/jsonrpc.do?school=…"
// over the fixture's schools, and, by flag, the harness's admin listener. Requests are bounded
// (body size, nesting) before they are read.
class UntisStandIn : public QObject
{
public:
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

    // Throws std::invalid_argument for a fixture it cannot read.
    explicit UntisStandIn(StandInOptions options);

    // Throws std::runtime_error when a listener cannot take its port.
    void start();
    quint16 port() const noexcept { return m_port; }
    std::optional<quint16> adminPort() const noexcept { return m_adminPort; }
    UntisRpc& rpc() noexcept { return m_rpc; }

private:
    QCoro::Task<void> servePublic(HttpRequest request, std::shared_ptr<PendingReply> reply);
    QCoro::Task<void> serveAdmin(HttpRequest request, std::shared_ptr<PendingReply> reply);
    QCoro::Task<HttpResponse> jsonRpc(HttpRequest request, QStringList params);

    StandInOptions m_options;
    StandInClock m_clock;
    UntisRpc m_rpc{m_clock};
    FaultRules m_faults;
    RequestLog m_log;
    Router m_public;
    Router m_admin;
    UntisAdminRoutes m_adminRoutes{m_rpc, m_clock, m_faults, m_log, m_options.fixture};
    HttpListener m_listener;
    std::unique_ptr<HttpListener> m_adminListener;
    quint16 m_port = 0;
    std::optional<quint16> m_adminPort;
};

}  // namespace sorvantik::server
