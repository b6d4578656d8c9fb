/*
 * Talks JSON-RPC to WebUntis over HTTP and keeps one login session for all its callers.
 * authenticate() goes through signIn(), which reuses the session or replaces it; the fetch methods
 * then go through rpc(), which posts, decodes and signs in again once if the session has expired.
 * post() is the single way to the network and enforces the time and size limits. Session id,
 * person id, login and time of the last exchange are shared state that can change during any wait.
 * releaseSession() counts holders down and leaves the logout to the idle timer, and dispose() ends
 * everything.
 */
#include "app/core/webuntis/web_untis_service.h"

#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/webuntis/web_untis_api_exception.h"
#include "packages/core/app_error.h"
#include "packages/core/text/json_nesting.h"
#include "packages/core/time/yyyymmdd.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

const QByteArray kUserAgent("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/120.0.0.0 Safari/537.36");
// rpc() answers this code with one new login and one repeat of the call.
constexpr int kSessionExpired = -8520;
constexpr int kNoCurrentSchoolYear = -8998;
constexpr int kTeacherElement = 2;
// Counted in bytes: the body is cut before it is decoded as UTF-8.
constexpr qsizetype kMaxBodyInMessage = 200;

// Keeps no cookie: only the session id the service sets itself travels, never what a server
// (or anyone on the way) sets.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// A session id goes into a header: only a plain token is taken.
std::optional<QString> sessionIdOf(const Json& result)
{
    static const QRegularExpression kToken(QStringLiteral("^[A-Za-z0-9._~-]{1,512}$"));
    const auto it = result.find("sessionId");
    if (it == result.end() || !it->is_string()) {
        return std::nullopt;
    }
    const QString id = QString::fromStdString(it->get<std::string>());
    return kToken.match(id).hasMatch() ? std::optional(id) : std::nullopt;
}

// An account without a person answers -1: a non-positive id names no person.
std::optional<qint64> personIdOf(const Json& result)
{
    const auto it = result.find("personId");
    // The type is tested before get(), which would throw on a text or null.
    if (it == result.end() || !it->is_number_integer() || it->get<qint64>() <= 0) {
        return std::nullopt;
    }
    return it->get<qint64>();
}

std::optional<int> errorCodeOf(const Json& error)
{
    // An error that is not an object has no code; the empty result equals neither of the code
    // constants, so such an error is an ordinary refusal.
    const auto it = error.is_object() ? error.find("code") : error.end();
    if (it == error.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return static_cast<int>(it->get<qint64>());
}

QString errorMessageOf(const Json& error)
{
    // Between two school years real servers refuse a request without a school year so; its own
    // text keeps it from reading as an empty list.
    if (errorCodeOf(error) == kNoCurrentSchoolYear) {
        return QStringLiteral("WebUntis-Server meldet kein laufendes Schuljahr (Fehler -8998)");
    }
    const auto it = error.is_object() ? error.find("message") : error.end();
    if (it == error.end() || it->is_null()) {
        return QStringLiteral("Unbekannter Fehler");
    }
    // A message that is not text is shown as its JSON, so 42 reads "42".
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

std::optional<CalendarDay> dayOf(const Json& value)
{
    return value.is_number_integer() ? dayOfYyyymmdd(value.get<qint64>()) : std::nullopt;
}

Json requestOf(const QString& id, const QString& method, Json params)
{
    // The id is fixed for each kind of call, such as "3" for the timetable. Each post() waits for
    // its own reply, so the id is not needed to tell answers apart.
    return Json{
        {"id", id.toStdString()}, {"method", method.toStdString()}, {"params", std::move(params)}, {"jsonrpc", "2.0"}};
}

// Takes the answer by value: a week's timetable is large, and it is moved through, never copied.
Json requireList(Json result, const char* method)
{
    // A missing result arrives here as null and is refused like any other non-list, so it cannot
    // pass for an empty timetable.
    if (!result.is_array()) {
        throw FormatException(
            QStringLiteral("Ungültige Antwort von WebUntis: %1 liefert keine Liste").arg(QString::fromUtf8(method)));
    }
    return result;
}

// Network-layer failures: no answer came, whatever status a partial one carried.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt groups these errors by number. A refused connection (1) and a protocol failure (399)
    // count as transport errors; a page not found (203) and an internal server error (401) do not,
    // so their HTTP status reaches the caller.
    return error != QNetworkReply::NoError
           && (error < QNetworkReply::ContentAccessDenied || error >= QNetworkReply::ProtocolUnknownError)
           && error < QNetworkReply::InternalServerError;
}

}  // namespace

WebUntisService::WebUntisService(WebUntisAddress address, std::shared_ptr<const Clock> clock,
                                 std::unique_ptr<SingleShotTimer> idleTimer, Limits limits)
    : m_address(std::move(address))
    , m_clock(std::move(clock))
    , m_idleTimer(std::move(idleTimer))
    , m_limits(limits)
    , m_manager(new QNetworkAccessManager)
{
    m_manager->setCookieJar(new NoCookieJar(m_manager));
    // A loopback stand-in is reached directly, never through a proxy of the environment.
    if (m_address.isLoopbackOverride()) {
        m_manager->setProxy(QNetworkProxy::NoProxy);
    }
}

WebUntisService::~WebUntisService()
{
    // Harmless after an earlier dispose(): the manager pointer is null by then and its part is
    // skipped.
    dispose();
}

void WebUntisService::dispose()
{
    // Stopped first, so that no idle logout fires on a service that has ended.
    m_idleTimer->stop();
    forgetSession();
    if (m_manager) {
        // Running calls end with their failure and still read their replies (a finished one may
        // not have resumed its call yet): the manager, which owns them, goes only after that.
        const QList<QNetworkReply*> replies = m_manager->findChildren<QNetworkReply*>();
        for (QNetworkReply* reply : replies) {
            // Aborting finishes the reply, which lets the post() waiting on it resume and fail.
            reply->abort();
        }
        if (!replies.isEmpty()) {
            m_manager->deleteLater();
        } else {
            delete m_manager;
        }
        // From here on post() throws StateError instead of sending.
        m_manager = nullptr;
    }
}

void WebUntisService::forgetSession()
{
    // The login itself and the holder count stay; without a session id reusable() is false, so the
    // same login is sent anew.
    m_sessionId.reset();
    m_personId.reset();
    m_lastExchange.reset();
}

bool WebUntisService::reusable() const
{
    // The last exchange is a sign-in or an rpc() answered without an error. With a limit of 10
    // minutes and an exchange at 10:00:00, the session is reusable at 10:09:59 but no longer at
    // 10:10:00.
    return m_sessionId && m_lastExchange && m_clock->now() < m_lastExchange->plus(m_limits.idleLogout);
}

const QUrl& WebUntisService::urlOf(const QString& server, const QString& school)
{
    if (!m_target || m_target->server != server || m_target->school != school) {
        // If url() throws, the assignment does not happen and the earlier target stays. The
        // reference returned below is good only until another server or school is asked for, so
        // post() takes a copy.
        m_target = Target{server, school, m_address.url(server, school)};
    }
    return m_target->url;
}

QCoro::Task<WebUntisService::Answer> WebUntisService::post(QString server, QString school, Json request)
{
    const QUrl url = urlOf(server, school);
    // Precondition for callers: post() holds no share of the service itself. signIn(), logout()
    // and rpc() each keep one in `self` while they wait for it.
    if (!m_manager) {
        throw StateError(QStringLiteral("Der WebUntis-Zugang ist bereits beendet."));
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    networkRequest.setRawHeader("User-Agent", kUserAgent);
    if (m_sessionId) {
        networkRequest.setRawHeader("Cookie", "JSESSIONID=" + m_sessionId->toLatin1());
    }
    // A redirect would carry the password elsewhere: it is an answer like any other status.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A QPointer, because the manager owns the reply and may be deleted during the wait; the
    // pointer is then null, which is checked after it.
    QPointer<QNetworkReply> reply = m_manager->post(networkRequest, QByteArray::fromStdString(request.dump()));

    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    // The flag is set before abort(), since aborting finishes the reply and the code after the
    // wait reads the flag to choose the failure.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    const qint64 maxBytes = m_limits.maxAnswerBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&, maxBytes](qint64 received, qint64 total) {
        // The announced total stops a large answer before its body has arrived; it is -1 when the
        // server gives no length, and then the count of received bytes decides. An answer of
        // exactly maxBytes is still accepted.
        if (received > maxBytes || total > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    deadline.start(m_limits.requestTimeout);
    // A reply that has already finished would not emit the signal again, and the call would wait
    // forever.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.data(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    deadline.stop();
    if (!reply) {
        throw StateError(QStringLiteral("Der WebUntis-Zugang ist bereits beendet."));
    }
    // The handlers refer to locals of this coroutine, while the reply lives on until the event
    // loop deletes it, so they are cut off first.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();
    // Both flags are tested before the reply's own error: an aborted reply reports a cancelled
    // operation, which would otherwise read as a lost connection.
    if (timedOut) {
        // Divided as a floating-point number, so 2500 ms reads 2.5 seconds.
        const double seconds = m_limits.requestTimeout.count() / 1000.0;
        throw TimeoutException(
            QStringLiteral("WebUntis antwortet nicht (Timeout nach %1 Sekunden)").arg(QString::number(seconds)),
            m_limits.requestTimeout);
    }
    if (tooLarge) {
        throw FormatException(QStringLiteral("Die Antwort von WebUntis ist zu groß."));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Statuses such as 302, 404 or 500 are returned as answers; signIn() and rpc() turn them into
    // refusals.
    if (!status.isValid() || isTransportError(reply->error())) {
        throw HttpClientException(QStringLiteral("Keine Verbindung zu WebUntis: ") + reply->errorString());
    }
    co_return Answer{status.toInt(), reply->readAll()};
}

Json WebUntisService::decode(const QByteArray& body) const
{
    // Measured on the raw bytes, before a tree is built from them.
    if (!jsonNestingWithin(body.constData(), static_cast<std::size_t>(body.size()), m_limits.maxAnswerDepth)) {
        throw FormatException(QStringLiteral("Ungültige Antwort von WebUntis: zu tief verschachtelt"));
    }
    // With exceptions switched off, broken JSON gives a discarded value, so it ends in the same
    // FormatException as JSON that is not an object.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        throw FormatException(QStringLiteral("Ungültige Antwort von WebUntis: kein JSON-Objekt"));
    }
    return parsed;
}

QCoro::Task<void> WebUntisService::authenticate(QString server, QString school, QString username, QString password)
{
    // Keeps the service alive across the waits, even if the caller lets go of it; the other
    // coroutines do the same.
    const auto self = shared_from_this();
    auto signingIn = signIn(server, school, username, password);
    co_await std::move(signingIn);
    // Counted only after success, so a failed sign-in needs no releaseSession(). The new login
    // inside rpc() calls signIn() directly and leaves the count alone.
    ++m_holders;
}

QCoro::Task<void> WebUntisService::signIn(QString server, QString school, QString username, QString password)
{
    const auto self = shared_from_this();
    // A pending idle logout would otherwise end the session that is about to be reused.
    m_idleTimer->stop();
    // The password is compared too, so a changed one is put to the server even while the old
    // session still holds.
    const bool sameLogin = m_login && m_login->server == server && m_login->school == school
                           && m_login->username == username && m_login->password == password;
    if (sameLogin && reusable()) {
        co_return;
    }
    // The name is checked before the old session is left, so a refused name sends nothing at all.
    urlOf(server, school);
    if (m_sessionId && m_login) {
        // Leaves with the old login's own server and school, which may differ from the new ones.
        // logout() swallows its failures, so a failed one does not stop the new login.
        auto leaving = logout(m_login->server, m_login->school);
        co_await std::move(leaving);
    }
    Json params{{"user", username.toStdString()}, {"password", password.toStdString()}, {"client", "sorvantik_app"}};
    auto posting = post(server, school, requestOf(QStringLiteral("1"), QStringLiteral("authenticate"), params));
    const Answer answer = co_await std::move(posting);
    // Tested before decoding, since the body of an error status need not be JSON.
    if (answer.status != 200) {
        throw WebUntisApiException(QStringLiteral("HTTP %1: %2")
                                       .arg(answer.status)
                                       .arg(QString::fromUtf8(answer.body.left(kMaxBodyInMessage))),
                                   answer.status);
    }
    const Json decoded = decode(answer.body);
    if (decoded.contains("error")) {
        const Json& error = decoded["error"];
        throw WebUntisApiException(errorMessageOf(error), errorCodeOf(error));
    }
    const Json result = decoded.value("result", Json::object());
    // An answer without a usable session id is no failure here: the login is stored, but
    // reusable() stays false and fetchTeacherTimetable() throws. No wait lies between these
    // assignments, so other calls do not see a half-changed session.
    m_sessionId = result.is_object() ? sessionIdOf(result) : std::nullopt;
    m_personId = result.is_object() ? personIdOf(result) : std::nullopt;
    m_login = Login{server, school, username, password};
    m_lastExchange = m_clock->now();
}

QCoro::Task<void> WebUntisService::logout(QString server, QString school)
{
    const auto self = shared_from_this();
    m_idleTimer->stop();
    // Remembered to recognise the session after the wait. If "A" is being left and a sign-in
    // stores "B" meanwhile, the comparison below fails and "B" stays.
    const std::optional<QString> leaving = m_sessionId;
    if (leaving) {
        try {
            auto posting =
                post(server, school, requestOf(QStringLiteral("2"), QStringLiteral("logout"), Json::object()));
            // The answer is not looked at: whatever the server says, the session is forgotten
            // locally.
            co_await std::move(posting);
        } catch (...) {
            AppLogger::warn(QStringLiteral("WebUntis-Logout fehlgeschlagen"), LogArea::webuntis,
                            std::current_exception());
        }
    }
    // A login that came in meanwhile keeps its new session.
    if (m_sessionId == leaving) {
        forgetSession();
    }
}

void WebUntisService::releaseSession(QString server, QString school)
{
    // A surplus release leaves the count at 0. With two holders, the first release only lowers it
    // to 1; the second brings it to 0 and starts the timer.
    m_holders = std::max(0, m_holders - 1);
    if (!m_sessionId || m_holders > 0) {
        return;
    }
    // The service owns the timer, so a shared pointer in its callback would keep the service alive
    // through itself.
    const std::weak_ptr<WebUntisService> weak = weak_from_this();
    m_idleTimer->start(m_limits.idleLogout, [weak, server, school] {
        if (const auto service = weak.lock()) {
            detach(service->logout(server, school), LogArea::webuntis, QStringLiteral("WebUntis-Leerlauf-Logout"));
        }
    });
}

QCoro::Task<Json> WebUntisService::rpc(QString server, QString school, QString context, QString id, QString method,
                                       Json params, bool allowAuthRetry)
{
    const auto self = shared_from_this();
    // The parameters are copied, not moved, because the repeat after a new login sends them again.
    auto posting = post(server, school, requestOf(id, method, params));
    const Answer answer = co_await std::move(posting);
    if (answer.status != 200) {
        throw WebUntisApiException(QStringLiteral("%1: HTTP %2").arg(context).arg(answer.status), answer.status);
    }
    Json decoded = decode(answer.body);
    const auto error = decoded.find("error");
    if (error == decoded.end()) {
        m_lastExchange = m_clock->now();
        // A missing "result" becomes null through operator[], and the callers judge that. Moving
        // it out spares a copy of a large list.
        co_return std::move(decoded["result"]);
    }
    const std::optional<int> code = errorCodeOf(*error);
    if (code == kSessionExpired && allowAuthRetry && m_login && !m_login->username.isEmpty()) {
        AppLogger::debug(QStringLiteral("WebUntis-Session abgelaufen – transparenter Re-Login"), LogArea::webuntis);
        // Without this, reusable() could still hold and signIn() would return at once with the
        // expired id. It also keeps signIn() from sending a logout for a dead session.
        m_sessionId.reset();
        // A copy, as signIn() replaces m_login while it runs. If the new login fails, its failure
        // reaches the caller instead of the expired-session one.
        const Login login = *m_login;
        auto signingIn = signIn(login.server, login.school, login.username, login.password);
        co_await std::move(signingIn);
        // Passing false allows a single repeat: a second expiry ends as WebUntisApiException.
        auto repeating = rpc(server, school, context, id, method, params, false);
        co_return co_await std::move(repeating);
    }
    throw WebUntisApiException(context + QStringLiteral(": ") + errorMessageOf(*error), code);
}

QCoro::Task<Json> WebUntisService::fetchTeacherTimetable(QString server, QString school, DaySpan days)
{
    const auto self = shared_from_this();
    // Needs the person id as well as the session, because the request names the teacher by it.
    if (!m_sessionId || !m_personId) {
        throw StateError(QStringLiteral("Nicht bei WebUntis eingeloggt!"));
    }
    const Json fields = Json::array({"id", "name", "longname"});
    Json options{{"element", {{"id", *m_personId}, {"type", kTeacherElement}}},
                 {"startDate", yyyymmddOf(days.start())},
                 {"endDate", yyyymmddOf(days.end())},
                 {"showInfo", true},
                 {"showSubstText", true},
                 {"showLsText", true},
                 {"klasseFields", fields},
                 {"subjectFields", fields},
                 {"roomFields", fields}};
    auto calling = rpc(server, school, QStringLiteral("Fehler beim Abruf"), QStringLiteral("3"),
                       QStringLiteral("getTimetable"), Json{{"options", std::move(options)}});
    Json result = co_await std::move(calling);
    co_return requireList(std::move(result), "getTimetable");
}

QCoro::Task<Json> WebUntisService::fetchClasses(QString server, QString school, std::optional<qint64> schoolyearId)
{
    const auto self = shared_from_this();
    if (!m_sessionId) {
        throw StateError(QStringLiteral("Nicht eingeloggt!"));
    }
    // Without a school year the parameters stay an empty object, not null.
    Json params = Json::object();
    if (schoolyearId) {
        params["schoolyearId"] = *schoolyearId;
    }
    auto calling = rpc(server, school, QStringLiteral("Fehler beim Klassen-Abruf"), QStringLiteral("4"),
                       QStringLiteral("getKlassen"), std::move(params));
    Json result = co_await std::move(calling);
    co_return requireList(std::move(result), "getKlassen");
}

QCoro::Task<Json> WebUntisService::fetchSubjects(QString server, QString school)
{
    return fetchNameList(server, school, QStringLiteral("Fehler beim Abruf der Fächer"), QStringLiteral("req-subjects"),
                         QStringLiteral("getSubjects"), QStringLiteral("fetchSubjects"));
}

QCoro::Task<Json> WebUntisService::fetchRooms(QString server, QString school)
{
    return fetchNameList(server, school, QStringLiteral("Fehler beim Abruf der Räume"), QStringLiteral("req-rooms"),
                         QStringLiteral("getRooms"), QStringLiteral("fetchRooms"));
}

QCoro::Task<Json> WebUntisService::fetchNameList(QString server, QString school, QString context, QString id,
                                                 QString method, QString operation)
{
    const auto self = shared_from_this();
    // Subjects and rooms give an empty list without a session, whereas the classes, the time grid
    // and the timetable throw.
    if (!m_sessionId) {
        co_return Json::array();
    }
    auto calling = rpc(server, school, context, id, method, Json::object());
    Json result = co_await std::move(calling);
    // Only null is refused here; unlike requireList(), any other shape is handed on to the caller.
    if (result.is_null()) {
        throw WebUntisApiException(QStringLiteral("Ungültige Antwort vom Server bei ") + operation);
    }
    co_return result;
}

QCoro::Task<Json> WebUntisService::fetchTimegridUnits(QString server, QString school)
{
    const auto self = shared_from_this();
    if (!m_sessionId) {
        throw StateError(QStringLiteral("Nicht eingeloggt!"));
    }
    auto calling = rpc(server, school, QStringLiteral("Fehler beim Timegrid-Abruf"), QStringLiteral("req-timegrid"),
                       QStringLiteral("getTimegridUnits"), Json::object());
    Json result = co_await std::move(calling);
    co_return requireList(std::move(result), "getTimegridUnits");
}

QCoro::Task<WebUntisSchoolYear> WebUntisService::getExactSchoolYearDates(QString server, QString school, int startYear)
{
    const auto self = shared_from_this();
    if (!m_sessionId) {
        // Without a session the year is assumed: 2024 gives 1 August 2024 to 31 July 2025, with no
        // id.
        co_return WebUntisSchoolYear{std::nullopt,
                                     DaySpan(CalendarDay::of(startYear, 8, 1), CalendarDay::of(startYear + 1, 7, 31))};
    }
    auto calling = rpc(server, school, QStringLiteral("Fehler beim Abruf der Schuljahre"), QStringLiteral("req-years"),
                       QStringLiteral("getSchoolyears"), Json::object());
    const Json result = co_await std::move(calling);
    // A result that is no list counts as empty and so ends in the refusal below the loop.
    for (const Json& entry : result.is_array() ? result : Json::array()) {
        // The object test comes first because value() throws on anything else. Unusable entries
        // are skipped, so one of them does not spoil the search.
        if (!entry.is_object() || !entry.value("id", Json()).is_number_integer()) {
            continue;
        }
        const std::optional<CalendarDay> start = dayOf(entry.value("startDate", Json()));
        const std::optional<CalendarDay> end = dayOf(entry.value("endDate", Json()));
        // The year is matched by its start alone: one from September 2024 to July 2025 is found
        // for 2024, not for 2025. The first match wins.
        if (!start || !end || start->year() != startYear || *end < *start) {
            continue;
        }
        co_return WebUntisSchoolYear{entry["id"].get<qint64>(), DaySpan(*start, *end)};
    }
    // Carries no code, since the server itself answered without an error.
    throw WebUntisApiException(QStringLiteral("Gewünschtes Schuljahr (%1) nicht in WebUntis gefunden.").arg(startYear));
}

}  // namespace sorvantik
