#pragma once

#include "server/auth/web_login_relay.h"
#include "server/core/server_state.h"
#include "server/http/fault_rules.h"
#include "server/http/request_log.h"
#include "server/http/router.h"
#include "server/http/traffic_harness_routes.h"

#include <functional>
#include <vector>

namespace sorvantik::server {

// The harness's hold on the server as a whole: reset, request log, clock, configuration, legal
// versions, fault rules and the web-login receivers.
class HarnessRoutes
{
public:
    HarnessRoutes(ServerState& state, FaultRules& faults, RequestLog& log, WebLoginRelay& relay);

    void install(Router& router);
    // Runs at every reset, after the state is cleared.
    void onReset(std::function<void()> hook) { m_resetHooks.push_back(std::move(hook)); }

private:
    QCoro::Task<HttpResponse> reset(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> clock(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> config(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> legal(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> webLogins(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> sendWebLogin(HttpRequest request, QStringList params);

    ServerState& m_state;
    TrafficHarnessRoutes m_traffic;
    WebLoginRelay& m_relay;
    std::vector<std::function<void()>> m_resetHooks;
};

}  // namespace sorvantik::server
