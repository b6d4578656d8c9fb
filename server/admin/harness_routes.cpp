/*
 * Answers the /admin requests that steer the server as a whole: reset, clock, configuration, legal
 * versions and the web-login receivers. install() puts the traffic routes and these handlers on
 * one router, and each handler works directly on the shared ServerState or the relay before it
 * answers in JSON. Reset reaches furthest: it clears state, traffic and relay, then runs the hooks
 * registered through onReset().
 */
#include "server/admin/harness_routes.h"

#include "server/http/http_failure.h"

#include <chrono>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

HttpResponse done()
{
    return HttpResponse::json(200, Json::object());
}

}  // namespace

// The fault rules and the log go straight to the traffic routes; the state and the relay are kept
// by reference and must outlive this object.
HarnessRoutes::HarnessRoutes(ServerState& state, FaultRules& faults, RequestLog& log, WebLoginRelay& relay)
    : m_state(state)
    , m_traffic(faults, log)
    , m_relay(relay)
{
}

void HarnessRoutes::install(Router& router)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    m_traffic.install(router);
    router.add(post, QStringLiteral("/admin/reset"), bound(this, &HarnessRoutes::reset));
    router.add(post, QStringLiteral("/admin/clock"), bound(this, &HarnessRoutes::clock));
    router.add(post, QStringLiteral("/admin/config"), bound(this, &HarnessRoutes::config));
    router.add(post, QStringLiteral("/admin/legal"), bound(this, &HarnessRoutes::legal));
    router.add(get, QStringLiteral("/admin/weblogin"), bound(this, &HarnessRoutes::webLogins));
    router.add(post, QStringLiteral("/admin/weblogin/{}/send"), bound(this, &HarnessRoutes::sendWebLogin));
}

QCoro::Task<HttpResponse> HarnessRoutes::reset(HttpRequest, QStringList)
{
    m_state.reset();
    m_traffic.clear();
    m_relay.closeAll();
    // Hooks run last and in the order they were registered, so each finds the state, the traffic
    // and the relay already cleared.
    for (const auto& hook : m_resetHooks) {
        hook();
    }
    co_return done();
}

QCoro::Task<HttpResponse> HarnessRoutes::clock(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    // "fixed" wins over "offset_ms". A body with neither, or with both of another JSON type, lands
    // in the last branch and resets the clock, so {} is enough to undo an earlier setting.
    if (body.contains("fixed") && body["fixed"].is_string()) {
        const auto moment = Instant::tryParseIso(QString::fromStdString(body["fixed"].get<std::string>()));
        // The text is parsed before the clock is touched, so a bad moment leaves the running
        // setting as it was.
        if (!moment) {
            throw HttpFailure(400, QStringLiteral("bad_clock"));
        }
        m_state.clock.setFixed(*moment);
    } else if (body.contains("offset_ms") && body["offset_ms"].is_number_integer()) {
        m_state.clock.setOffset(std::chrono::milliseconds(body["offset_ms"].get<qint64>()));
    } else {
        m_state.clock.reset();
    }
    // Read after the change, so the caller learns the time the server now works with.
    co_return HttpResponse::json(200, {{"now", m_state.clock.now().toIso().toStdString()}});
}

QCoro::Task<HttpResponse> HarnessRoutes::config(HttpRequest request, QStringList)
{
    m_state.config.apply(request.jsonObject());
    co_return done();
}

QCoro::Task<HttpResponse> HarnessRoutes::legal(HttpRequest request, QStringList)
{
    m_state.config.applyLegal(request.jsonObject());
    co_return done();
}

QCoro::Task<HttpResponse> HarnessRoutes::webLogins(HttpRequest, QStringList)
{
    Json sids = Json::array();
    for (const QString& sid : m_relay.sids()) {
        sids.push_back(sid.toStdString());
    }
    co_return HttpResponse::json(200, {{"sids", sids}});
}

QCoro::Task<HttpResponse> HarnessRoutes::sendWebLogin(HttpRequest request, QStringList params)
{
    const QString text = requiredText(request.jsonObject(), "text");
    // A false from relay() becomes the 404.
    co_return m_relay.relay(params.value(0), text) ? done()
                                                   : HttpResponse::error(404, QStringLiteral("receiver_not_connected"));
}

}  // namespace sorvantik::server
