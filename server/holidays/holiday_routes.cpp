/*
 * Answers holiday queries and lets another data set take the place of the current one. A query
 * passes authentication, the checks of its region codes and dates and the question whether the
 * region is known; only then are rows gathered from m_current. Checks that fail here end in
 * HttpFailure 400 or 404. The starting data set stays untouched beside the current one, so that a
 * reset can bring it back. The query route and the admin route are installed by separate calls.
 */
#include "server/holidays/holiday_routes.h"

#include "server/auth/bearer_gate.h"
#include "server/http/http_failure.h"

#include <QRegularExpression>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// A longer window than any school year with its margins.
constexpr qint64 kMaxWindowDays = 800;

QString parameter(const HttpRequest& request, const QString& name)
{
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

QDate dayParameter(const HttpRequest& request, const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = parameter(request, name);
    // A text of the wrong shape becomes an invalid QDate, so a missing parameter, a malformed one
    // and an impossible day such as 2025-02-30 all end in the same refusal below.
    const QDate day = shape.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid()) {
        throw HttpFailure(400, QStringLiteral("bad_query"));
    }
    return day;
}

}  // namespace

// m_start is declared before m_current and so is already filled when m_current copies it. Copying
// from start instead would read a moved-from object.
HolidayRoutes::HolidayRoutes(ServerState& state, HolidayCatalog start)
    : m_state(state)
    , m_start(std::move(start))
    , m_current(m_start)
{
}

void HolidayRoutes::install(Router& router)
{
    router.add(QStringLiteral("GET"), QStringLiteral("/holidays"), bound(this, &HolidayRoutes::holidays));
}

void HolidayRoutes::installAdmin(Router& router)
{
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/holidays"), bound(this, &HolidayRoutes::replace));
}

QCoro::Task<HttpResponse> HolidayRoutes::holidays(HttpRequest request, QStringList)
{
    authenticate(m_state, request);
    static const QRegularExpression countryShape(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression subdivisionShape(QStringLiteral("^[A-Z]{2}-[A-Z0-9]{1,3}$"));
    const QString country = parameter(request, QStringLiteral("countryIsoCode"));
    const QString subdivision = parameter(request, QStringLiteral("subdivisionCode"));
    // The prefix test refuses a pair such as country DE with subdivision AT-1, which would mix the
    // rows of two countries in one answer.
    if (!countryShape.match(country).hasMatch() || !subdivisionShape.match(subdivision).hasMatch()
        || !subdivision.startsWith(country + u'-')) {
        throw HttpFailure(400, QStringLiteral("bad_query"));
    }
    const QDate from = dayParameter(request, QStringLiteral("validFrom"));
    const QDate to = dayParameter(request, QStringLiteral("validTo"));
    // Equal dates are a window of one day. With 800 days between the two dates the window is still
    // allowed, with 801 it is refused.
    if (from > to || from.daysTo(to) > kMaxWindowDays) {
        throw HttpFailure(400, QStringLiteral("bad_query"));
    }
    if (!m_current.knowsSubdivision(subdivision)) {
        throw HttpFailure(404, QStringLiteral("unknown_subdivision"));
    }
    Json answer = Json::array();
    for (const HolidayRow& row : m_current.overlapping(country, subdivision, from, to)) {
        answer.push_back({{"start_date", row.start.toString(Qt::ISODate).toStdString()},
                          {"end_date", row.end.toString(Qt::ISODate).toStdString()},
                          {"type", row.type.toStdString()},
                          {"name", row.name.toStdString()}});
    }
    co_return HttpResponse::json(200, answer);
}

QCoro::Task<HttpResponse> HolidayRoutes::replace(HttpRequest request, QStringList)
{
    try {
        // The assignment runs only once parse() has returned, so a refused body leaves the current
        // data set as it was.
        m_current = HolidayCatalog::parse(request.body);
    } catch (const HolidayDataError& error) {
        co_return HttpResponse::json(400, {{"detail", "bad_holidays"}, {"reason", error.reason().toStdString()}});
    }
    co_return HttpResponse::json(200, {{"regions", m_current.regionCount()}, {"holidays", m_current.rowCount()}});
}

}  // namespace sorvantik::server
