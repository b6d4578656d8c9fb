#pragma once

#include "server/http/fault_rules.h"
#include "server/http/request_log.h"
#include "server/http/router.h"

namespace sorvantik::server {

// The harness's hold on a public listener's traffic, the same on every server: its request log
// (GET, DELETE /admin/requests) and its fault rules (/admin/faults…).
class TrafficHarnessRoutes
{
public:
    TrafficHarnessRoutes(FaultRules& faults, RequestLog& log);

    void install(Router& router);
    // At a reset: no rules, no held request, an empty log.
    void clear();

private:
    QCoro::Task<HttpResponse> requests(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> clearRequests(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> addFault(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> listFaults(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> clearFaults(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> removeFault(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> releaseFaults(HttpRequest request, QStringList params);

    FaultRules& m_faults;
    RequestLog& m_log;
};

}  // namespace sorvantik::server
