/*
 * Answers one JSON-RPC request from its raw body to a finished HTTP response. answer() checks the
 * envelope, method, params and school in that order, then call() picks the handler and, except for
 * authenticate and logout, demands an open session. Handlers return the bare result or throw an
 * RpcError, which answer() wraps with the request's id. The schools and sessions are shared state:
 * authenticate opens a session, later calls look it up by cookie, and load() drops them together.
 */
#include "server/webuntis/stand_in/untis_rpc.h"

#include "packages/core/text/json_nesting.h"
#include "packages/core/time/yyyymmdd.h"
#include "server/webuntis/stand_in/rpc_error.h"

#include <QSet>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// A name missing here is refused before params or school are looked at. Since call() ends in a
// branch without a test, a name added here also needs its own branch there.
const QSet<QString>& knownMethods()
{
    static const QSet<QString> methods{
        QStringLiteral("authenticate"),     QStringLiteral("logout"),         QStringLiteral("getTimetable"),
        QStringLiteral("getKlassen"),       QStringLiteral("getSubjects"),    QStringLiteral("getRooms"),
        QStringLiteral("getTimegridUnits"), QStringLiteral("getSchoolyears"),
    };
    return methods;
}

// Text nested deeper than kMaxDepth is not parsed at all and gives the same discarded value as a
// syntax error, so callers have one failure to test.
Json parsed(const QByteArray& body)
{
    if (!jsonNestingWithin(body.constData(), static_cast<std::size_t>(body.size()), UntisRpc::kMaxDepth)) {
        return Json(Json::value_t::discarded);
    }
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// The member is "result" or "error". The ordered JSON type keeps the fields in the order written
// here.
HttpResponse rpcAnswer(const Json& id, const char* member, Json value)
{
    Json body{{"jsonrpc", "2.0"}, {"id", id}, {member, std::move(value)}};
    HttpResponse response{
        200, {{"Content-Type", "application/json;charset=UTF-8"}}, QByteArray::fromStdString(body.dump())};
    return response;
}

HttpResponse errorAnswer(const Json& id, const RpcError& error)
{
    return rpcAnswer(id, "error", Json{{"code", error.code()}, {"message", error.message().toStdString()}});
}

// Takes a number such as 20240115; the same digits as a string give nullopt, as does a fraction.
std::optional<CalendarDay> dayOf(const Json& value)
{
    return value.is_number_integer() ? dayOfYyyymmdd(value.get<qint64>()) : std::nullopt;
}

// A "…Fields" option asks for names when it lists "name".
bool asksNames(const Json& options, const char* key)
{
    const auto it = options.find(key);
    return it != options.end() && it->is_array() && std::find(it->begin(), it->end(), Json("name")) != it->end();
}

// Just the JSON value true counts: 1 and "true" compare unequal to it and read as false.
bool flag(const Json& options, const char* key)
{
    return options.value(key, Json(false)) == Json(true);
}

}  // namespace

void UntisRpc::load(std::vector<UntisSchool> schools)
{
    // Sessions carry an account of the schools being replaced, so they must not outlive them.
    m_schools = std::move(schools);
    m_sessions.clear();
}

// Parses under the same depth limit as answer(), so a body refused there as a parse error has no
// method here either.
QString UntisRpc::methodOf(const QByteArray& body)
{
    const Json request = parsed(body);
    return request.is_object() && request.value("method", Json()).is_string()
               ? QString::fromStdString(request["method"].get<std::string>())
               : QString();
}

std::optional<QString> UntisRpc::sessionCookieOf(const HttpRequest& request)
{
    for (const QByteArray& cookie : request.header("cookie").split(';')) {
        const QByteArray trimmed = cookie.trimmed();
        // The name with its "=" is 11 characters long, hence mid(11): "a=b; JSESSIONID=xyz" gives
        // "xyz". The first match wins, and an empty value is returned as an empty string, not as
        // nullopt.
        if (trimmed.startsWith("JSESSIONID=")) {
            return QString::fromLatin1(trimmed.mid(11));
        }
    }
    return std::nullopt;
}

QString UntisRpc::schoolOf(const HttpRequest& request)
{
    // As servlet containers read a query: "+" is a space, "%2B" a plus.
    QString encoded = request.query.queryItemValue(QStringLiteral("school"), QUrl::FullyEncoded);
    // Must happen before the percent-decoding, or a decoded "%2B" would turn into a space as well:
    // "A%2BB+C" becomes "A%2BB C" and then "A+B C".
    encoded.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// Ignores case and takes the first match. The pointer leads into m_schools and is valid only until
// the next load().
const UntisSchool* UntisRpc::schoolNamed(const QString& name) const
{
    for (const UntisSchool& school : m_schools) {
        if (school.name().compare(name, Qt::CaseInsensitive) == 0) {
            return &school;
        }
    }
    return nullptr;
}

HttpResponse UntisRpc::answer(const HttpRequest& request)
{
    const Json body = parsed(request.body);
    if (body.is_discarded()) {
        return errorAnswer(nullptr, RpcError(-32700, QStringLiteral("Parse error")));
    }
    // Read before the envelope is judged, so that even a refusal can carry the caller's id.
    const Json id = body.is_object() ? body.value("id", Json()) : Json();
    const bool validId = id.is_string() || id.is_number() || id.is_null();
    // value() gives null for a missing "id" too, so contains() is needed to refuse a request
    // without one while accepting an explicit null. An id that is an object, list or boolean is
    // answered with null.
    if (!body.is_object() || body.value("jsonrpc", Json()) != Json("2.0") || !body.value("method", Json()).is_string()
        || !body.contains("id") || !validId) {
        return errorAnswer(validId ? id : Json(), RpcError(-32600, QStringLiteral("Invalid Request")));
    }
    const QString method = QString::fromStdString(body["method"].get<std::string>());
    try {
        if (!knownMethods().contains(method)) {
            throw RpcError(-32601, QStringLiteral("Method not found"));
        }
        // Missing params count as an empty object, but an explicit null or a list is refused with
        // -32602.
        const Json params = body.value("params", Json::object());
        if (!params.is_object()) {
            throw RpcError::invalidParams();
        }
        const UntisSchool* school = schoolNamed(schoolOf(request));
        if (!school) {
            throw RpcError(-8500, QStringLiteral("invalid schoolname"));
        }
        // Just a carrier for headers: authenticate puts its cookies here and they are copied onto
        // the answer below. When a handler throws, they are dropped.
        HttpResponse response;
        Json result = call(method, params, request, *school, response);
        HttpResponse answered = rpcAnswer(id, "result", std::move(result));
        for (const auto& header : response.headers) {
            answered.headers.append(header);
        }
        return answered;
    } catch (const RpcError& error) {
        return errorAnswer(id, error);
    }
}

Json UntisRpc::call(const QString& method, const Json& params, const HttpRequest& request, const UntisSchool& school,
                    HttpResponse& response)
{
    if (method == QLatin1String("authenticate")) {
        return authenticate(params, school, response);
    }
    const std::optional<QString> cookie = sessionCookieOf(request);
    // Handled ahead of the session check, so logging out without a cookie still answers with null.
    if (method == QLatin1String("logout")) {
        if (cookie) {
            m_sessions.close(*cookie);
        }
        return nullptr;
    }
    // The lookup takes the cookie and the school of this request; a missing cookie and a failed
    // lookup both end in -8520.
    const std::optional<UntisSessions::Session> session =
        cookie ? m_sessions.use(*cookie, school.name()) : std::nullopt;
    if (!session) {
        throw RpcError(-8520, QStringLiteral("not authenticated"));
    }
    if (method == QLatin1String("getTimetable")) {
        return timetable(params, school, *session);
    }
    if (method == QLatin1String("getKlassen")) {
        const Json year = params.value("schoolyearId", Json());
        if (!year.is_null() && !year.is_number_integer()) {
            throw RpcError::invalidParams();
        }
        // Without an id the school picks the year by this clock's day, so moving the clock through
        // the admin routes can change the answer.
        return school.klassen(year.is_null() ? std::nullopt : std::optional(year.get<qint64>()),
                              m_clock.now().toLocalDay());
    }
    if (method == QLatin1String("getSubjects")) {
        return school.subjects();
    }
    if (method == QLatin1String("getRooms")) {
        return school.rooms();
    }
    if (method == QLatin1String("getTimegridUnits")) {
        return school.timegridUnits();
    }
    // What remains is getSchoolyears, because answer() has let through no name outside
    // knownMethods().
    return school.schoolyears();
}

Json UntisRpc::authenticate(const Json& params, const UntisSchool& school, HttpResponse& response)
{
    if (!params.value("user", Json()).is_string() || !params.value("password", Json()).is_string()) {
        throw RpcError::invalidParams();
    }
    const QString user = QString::fromStdString(params["user"].get<std::string>());
    const QString password = QString::fromStdString(params["password"].get<std::string>());
    // User and password must match exactly, case included, unlike the school's name. An unknown
    // user and a wrong password both fall through to the same error.
    for (const UntisAccount& account : school.accounts()) {
        if (account.user == user && account.password == password) {
            const QString sessionId = m_sessions.open(school.name(), account);
            // What a browser keeps; the app sends only the session id it took from the result.
            response.withHeader("Set-Cookie", "JSESSIONID=" + sessionId.toLatin1() + "; Path=/WebUntis; HttpOnly");
            // For a school named "demo" the value is "_ZGVtbw==", in quotes: an underscore and the
            // Base64 of the UTF-8 name.
            response.withHeader("Set-Cookie",
                                "schoolname=\"_" + school.name().toUtf8().toBase64() + "\"; Path=/WebUntis");
            return Json{{"sessionId", sessionId.toStdString()},
                        {"personType", account.personType},
                        {"personId", account.personId},
                        {"klasseId", 0}};
        }
    }
    throw RpcError(-8504, QStringLiteral("bad credentials"));
}

Json UntisRpc::timetable(const Json& params, const UntisSchool& school, const UntisSessions::Session& session) const
{
    const Json options = params.value("options", Json());
    if (!options.is_object() || !options.value("element", Json()).is_object()) {
        throw RpcError::invalidParams();
    }
    const Json& element = options["element"];
    const auto first = dayOf(options.value("startDate", Json()));
    const auto last = dayOf(options.value("endDate", Json()));
    // Equal dates pass and ask for a single day; an end before the start is refused.
    if (!element.value("id", Json()).is_number_integer() || !element.value("type", Json()).is_number_integer() || !first
        || !last || *last < *first) {
        throw RpcError::invalidParams();
    }
    // Only a teacher's own timetable, and only for an account that may read timetables.
    if (!session.account.mayReadTimetable || element["type"] != 2 || element["id"] != session.account.personId) {
        // Thrown before the school checks the dates, so a caller without the right gets this error
        // even for a range outside the school years.
        throw RpcError(-8509, QStringLiteral("no right for timetable"));
    }
    // Filled by position: the order here must stay that of the struct's members, since swapped
    // flags would still compile.
    const UntisTimetableOptions asked{asksNames(options, "klasseFields"), asksNames(options, "subjectFields"),
                                      asksNames(options, "roomFields"),   asksNames(options, "teacherFields"),
                                      flag(options, "showLsText"),        flag(options, "showInfo"),
                                      flag(options, "showSubstText")};
    return school.timetable(session.account.personId, *first, *last, asked);
}

}  // namespace sorvantik::server
