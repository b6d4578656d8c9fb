/*
 * Exposes a request log and a set of fault rules as admin endpoints. install() binds each method
 * and path to a member, whose coroutine calls the log or the rules and wraps the result as JSON,
 * or as an empty object when there is nothing to report. Both are held by reference and the routes
 * keep a raw pointer to this object, so all three must outlive the routes' use.
 */
#include "server/http/traffic_harness_routes.h"

namespace sorvantik::server {

namespace {

HttpResponse done()
{
    return HttpResponse::json(200, nlohmann::ordered_json::object());
}

}  // namespace

TrafficHarnessRoutes::TrafficHarnessRoutes(FaultRules& faults, RequestLog& log)
    : m_faults(faults)
    , m_log(log)
{
}

void TrafficHarnessRoutes::install(Router& router)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    const QString remove = QStringLiteral("DELETE");
    router.add(get, QStringLiteral("/admin/requests"), bound(this, &TrafficHarnessRoutes::requests));
    router.add(remove, QStringLiteral("/admin/requests"), bound(this, &TrafficHarnessRoutes::clearRequests));
    router.add(post, QStringLiteral("/admin/faults"), bound(this, &TrafficHarnessRoutes::addFault));
    router.add(get, QStringLiteral("/admin/faults"), bound(this, &TrafficHarnessRoutes::listFaults));
    router.add(remove, QStringLiteral("/admin/faults"), bound(this, &TrafficHarnessRoutes::clearFaults));
    router.add(remove, QStringLiteral("/admin/faults/{}"), bound(this, &TrafficHarnessRoutes::removeFault));
    // The path also fits "/admin/faults/{}", but that route takes DELETE, so a POST passes it by
    // and lands here.
    router.add(post, QStringLiteral("/admin/faults/release"), bound(this, &TrafficHarnessRoutes::releaseFaults));
}

void TrafficHarnessRoutes::clear()
{
    m_faults.clear();
    // Clearing the rules and releasing are separate operations, each with its own endpoint; a
    // reset needs both.
    m_faults.release();
    m_log.clear();
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::requests(HttpRequest request, QStringList)
{
    // A missing or non-numeric "since" reads as 0, which returns everything still kept.
    co_return HttpResponse::json(200, m_log.since(request.query.queryItemValue(QStringLiteral("since")).toLongLong()));
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::clearRequests(HttpRequest, QStringList)
{
    m_log.clear();
    co_return done();
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::addFault(HttpRequest request, QStringList)
{
    co_return HttpResponse::json(200, {{"id", m_faults.add(request.jsonObject())}});
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::listFaults(HttpRequest, QStringList)
{
    co_return HttpResponse::json(200, m_faults.list());
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::clearFaults(HttpRequest, QStringList)
{
    m_faults.clear();
    co_return done();
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::removeFault(HttpRequest, QStringList params)
{
    // The segment is the rule's id; text that is not a number reads as 0.
    co_return m_faults.remove(params.value(0).toInt()) ? done()
                                                       : HttpResponse::error(404, QStringLiteral("unknown_fault"));
}

QCoro::Task<HttpResponse> TrafficHarnessRoutes::releaseFaults(HttpRequest, QStringList)
{
    m_faults.release();
    co_return done();
}

}  // namespace sorvantik::server
