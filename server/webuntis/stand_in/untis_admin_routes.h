#pragma once

#include "server/http/fault_rules.h"
#include "server/http/request_log.h"
#include "server/http/router.h"
#include "server/http/traffic_harness_routes.h"
#include "server/webuntis/stand_in/stand_in_clock.h"
#include "server/webuntis/stand_in/untis_rpc.h"

#include <nlohmann/json.hpp>

namespace sorvantik::server {

// The harness's hold on the stand-in: reset, fixtures, request log, clock, sessions and fault
// rules (matched by the JSON-RPC method).
class UntisAdminRoutes
{
public:
    // The rpc, clock and fixture are kept as references and must outlive this object.
    UntisAdminRoutes(UntisRpc& rpc, StandInClock& clock, FaultRules& faults, RequestLog& log,
                     const nlohmann::ordered_json& fixture);

    // The routes are bound to this object, so it must stay alive and in place while the router is
    // used.
    void install(Router& router);

private:
    QCoro::Task<HttpResponse> reset(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> loadFixture(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> clock(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> config(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> expireSessions(HttpRequest request, QStringList params);

    UntisRpc& m_rpc;
    StandInClock& m_clock;
    TrafficHarnessRoutes m_traffic;
    // What reset returns to; loadFixture leaves it unchanged.
    const nlohmann::ordered_json& m_fixture;
};

}  // namespace sorvantik::server
