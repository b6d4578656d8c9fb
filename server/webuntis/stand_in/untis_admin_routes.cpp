#include "server/webuntis/stand_in/untis_admin_routes.h"

#include "server/http/http_failure.h"
#include "server/webuntis/stand_in/untis_fixture.h"

#include <stdexcept>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The limit that reset puts back after config has changed it.
constexpr std::chrono::seconds kDefaultIdleLimit{600};

HttpResponse done()
{
    return HttpResponse::json(200, Json::object());
}

// Runs before UntisRpc::load gets its argument, so a refused fixture leaves the loaded schools and
// their sessions as they were.
std::vector<UntisSchool> schoolsOrRefusal(const Json& fixture)
{
    try {
        return schoolsOfFixture(fixture);
    } catch (const std::invalid_argument& error) {
        throw HttpFailure(HttpResponse::json(400, {{"detail", "bad_fixture"}, {"reason", error.what()}}));
    }
}

}  // namespace

UntisAdminRoutes::UntisAdminRoutes(UntisRpc& rpc, StandInClock& clock, FaultRules& faults, RequestLog& log,
                                   const Json& fixture)
    : m_rpc(rpc)
    , m_clock(clock)
    , m_traffic(faults, log)
    , m_fixture(fixture)
{
}

void UntisAdminRoutes::install(Router& router)
{
    const QString post = QStringLiteral("POST");
    m_traffic.install(router);
    router.add(post, QStringLiteral("/admin/reset"), bound(this, &UntisAdminRoutes::reset));
    router.add(post, QStringLiteral("/admin/fixture"), bound(this, &UntisAdminRoutes::loadFixture));
    router.add(post, QStringLiteral("/admin/clock"), bound(this, &UntisAdminRoutes::clock));
    router.add(post, QStringLiteral("/admin/config"), bound(this, &UntisAdminRoutes::config));
    router.add(post, QStringLiteral("/admin/sessions/expire"), bound(this, &UntisAdminRoutes::expireSessions));
}

QCoro::Task<HttpResponse> UntisAdminRoutes::reset(HttpRequest, QStringList)
{
    // Comes first because it alone can refuse: on a bad fixture the idle limit, clock and traffic
    // stay untouched.
    m_rpc.load(schoolsOrRefusal(m_fixture));
    m_rpc.sessions().setIdleLimit(kDefaultIdleLimit);
    m_clock.reset();
    m_traffic.clear();
    co_return done();
}

QCoro::Task<HttpResponse> UntisAdminRoutes::loadFixture(HttpRequest request, QStringList)
{
    m_rpc.load(schoolsOrRefusal(request.jsonObject()));
    co_return done();
}

// Advances add up: two calls with 600 put the clock 1200 seconds ahead. A missing or null
// "advance_s" returns to the system's time, and a negative number moves the clock back.
QCoro::Task<HttpResponse> UntisAdminRoutes::clock(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    const Json advance = body.value("advance_s", Json());
    if (advance.is_number_integer()) {
        m_clock.advance(std::chrono::seconds(advance.get<qint64>()));
    } else if (advance.is_null()) {
        m_clock.reset();
    } else {
        throw HttpFailure(400, QStringLiteral("bad_clock"));
    }
    co_return HttpResponse::json(200, {{"now", m_clock.now().toIso().toStdString()}});
}

QCoro::Task<HttpResponse> UntisAdminRoutes::config(HttpRequest request, QStringList)
{
    const Json idle = request.jsonObject().value("session_idle_s", Json());
    // Zero and negative limits are refused, as are fractions and a missing value.
    if (!idle.is_number_integer() || idle.get<qint64>() <= 0) {
        throw HttpFailure(400, QStringLiteral("bad_config"));
    }
    m_rpc.sessions().setIdleLimit(std::chrono::seconds(idle.get<qint64>()));
    co_return done();
}

QCoro::Task<HttpResponse> UntisAdminRoutes::expireSessions(HttpRequest request, QStringList)
{
    const Json session = request.jsonObject().value("session", Json());
    if (!session.is_null() && !session.is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    // A missing or null "session" is passed on as nullopt, which names no single session.
    const int expired = m_rpc.sessions().expire(
        session.is_null() ? std::nullopt : std::optional(QString::fromStdString(session.get<std::string>())));
    co_return HttpResponse::json(200, {{"expired", expired}});
}

}  // namespace sorvantik::server
