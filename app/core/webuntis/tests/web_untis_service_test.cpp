#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/webuntis/tests/web_untis_client_fixture.h"
#include "app/core/webuntis/web_untis_api_exception.h"
#include "packages/webuntis/untis_rejection.h"

#include <QElapsedTimer>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;
using test::WebUntisClientTest;

// The failure of a task as (type name, message, code).
struct Failure
{
    // A literal from failureOf, not a name read from the exception, so tests compare it as plain
    // text.
    std::string type;
    QString message;
    // Set for a WebUntisApiException at most. Protocol codes such as -8504 and HTTP statuses such
    // as 503 share this field.
    std::optional<int> code;
};

// Waits for the task and drops its value; a task that succeeds gives "none". Handlers are tried
// from top to bottom, so where one of these types derives from another, the derived one has to
// stand first or it is reported under its base's name. An exception of a type not listed passes
// through and fails the test.
template<typename T>
Failure failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const WebUntisApiException& error) {
        return {"WebUntisApiException", error.message(), error.code()};
    } catch (const TimeoutException& error) {
        return {"TimeoutException", error.message(), std::nullopt};
    } catch (const HttpClientException& error) {
        return {"HttpClientException", error.message(), std::nullopt};
    } catch (const FormatException& error) {
        return {"FormatException", error.message(), std::nullopt};
    } catch (const ArgumentError& error) {
        return {"ArgumentError", error.message(), std::nullopt};
    } catch (const StateError& error) {
        return {"StateError", error.message(), std::nullopt};
    }
    return {"none", {}, std::nullopt};
}

// Adds nothing to the fixture. GoogleTest names a suite after its class, so this gives the tests
// here a suite of their own.
class WebUntisServiceTest : public WebUntisClientTest
{
};

// Ten requests in all: the first login goes without a cookie, the next eight carry the one it was
// given, logout included, and the login after the logout goes without one again.
TEST_F(WebUntisServiceTest, EachMethodSendsItsRequestAndTheCookieOnlyWhileASessionIsHeld)
{
    const auto service = makeService();
    signIn(*service);
    test::waitFor(service->fetchTeacherTimetable(kServer, kSchool,
                                                 DaySpan(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19))));
    // The school year id is optional: without it params stays an empty object, with 11 it is sent
    // as schoolyearId.
    test::waitFor(service->fetchClasses(kServer, kSchool, std::nullopt));
    test::waitFor(service->fetchClasses(kServer, kSchool, 11));
    test::waitFor(service->fetchSubjects(kServer, kSchool));
    test::waitFor(service->fetchRooms(kServer, kSchool));
    test::waitFor(service->fetchTimegridUnits(kServer, kSchool));
    test::waitFor(service->getExactSchoolYearDates(kServer, kSchool, 2025));
    test::waitFor(service->logout(kServer, kSchool));
    // The server's Set-Cookie is never sent back: a new login goes without any cookie.
    signIn(*service);

    const Json log = calls();
    // Stops the test on a wrong count, because the lines below index into the log and a const JSON
    // array does no bounds check.
    ASSERT_EQ(log.size(), 10u) << log.dump(1);
    // The cookie's value is not known beforehand, so it is taken from the first call after the
    // login and expected on the other seven. The rfind from position 0 is a test for the prefix.
    const std::string cookie = log[1]["session"].get<std::string>();
    EXPECT_EQ(cookie.rfind("JSESSIONID=", 0), 0u) << cookie;
    const Json fields = Json::array({"id", "name", "longname"});
    // A list of pairs that start with a string becomes a JSON object, which is why the inner
    // braces are doubled: {{"schoolyearId", 11}} is an object, {"schoolyearId", 11} would be an
    // array of two. Dates travel as numbers, 15 September 2025 as 20250915. The element id 17 is
    // not among the arguments of fetchTeacherTimetable.
    const Json expected = Json::array({
        {{"method", "authenticate"},
         {"id", "1"},
         {"params", {{"user", "mueller"}, {"password", "<redacted>"}, {"client", "sorvantik_app"}}},
         {"session", nullptr}},
        {{"method", "getTimetable"},
         {"id", "3"},
         {"params",
          {{"options",
            {{"element", {{"id", 17}, {"type", 2}}},
             {"startDate", 20250915},
             {"endDate", 20250919},
             {"showInfo", true},
             {"showSubstText", true},
             {"showLsText", true},
             {"klasseFields", fields},
             {"subjectFields", fields},
             {"roomFields", fields}}}}},
         {"session", cookie}},
        {{"method", "getKlassen"}, {"id", "4"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "getKlassen"}, {"id", "4"}, {"params", {{"schoolyearId", 11}}}, {"session", cookie}},
        {{"method", "getSubjects"}, {"id", "req-subjects"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "getRooms"}, {"id", "req-rooms"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "getTimegridUnits"}, {"id", "req-timegrid"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "getSchoolyears"}, {"id", "req-years"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "logout"}, {"id", "2"}, {"params", Json::object()}, {"session", cookie}},
        {{"method", "authenticate"},
         {"id", "1"},
         {"params", {{"user", "mueller"}, {"password", "<redacted>"}, {"client", "sorvantik_app"}}},
         {"session", nullptr}},
    });
    // Objects of ordered_json are compared as sequences, so the order of the keys counts here too,
    // not just their values.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i], expected[i]) << i;
    }
    // The school travels in the query of each request and not in the JSON body. The log holds the
    // query decoded, hence the plain space.
    for (const Json& entry : standIn().requests()) {
        EXPECT_EQ(entry["path"], "/WebUntis/jsonrpc.do");
        EXPECT_EQ(entry["query"], "school=Demo Schule");
    }
}

TEST_F(WebUntisServiceTest, ANameThatIsNotDnsLabelsIsRefusedBeforeAnyRequest)
{
    const auto service = makeService();
    const QString refused[] = {
        QStringLiteral("x.example/#"), QStringLiteral("a@b"),   QStringLiteral("h:1"),    QStringLiteral(""),
        QStringLiteral("-demo"),       QStringLiteral("demo-"), QStringLiteral("de..mo"), QStringLiteral("demo "),
        QStringLiteral("schüle"),      QStringLiteral("a/b"),   QStringLiteral("a?b"),    QString(64, u'a')};
    for (const QString& server : refused) {
        const Failure failure = failureOf(service->authenticate(server, kSchool, kUser, kPassword));
        EXPECT_EQ(failure.type, "ArgumentError") << server.toStdString();
        EXPECT_TRUE(failure.message.contains(QStringLiteral("kein gültiger WebUntis-Servername")));
    }
    EXPECT_TRUE(standIn().requests().empty()) << standIn().requests().dump(1);
}

TEST_F(WebUntisServiceTest, TheSchoolTravelsAsOneValueAndAPlusAsASpace)
{
    Json fixture = Json::parse(std::string(R"({"schools":[{"name":"a&b=c","accounts":[
        {"user":"u","password":"p","personType":2,"personId":3}]}]})"));
    standIn().adminOk("POST", QStringLiteral("/admin/fixture"), fixture);
    const auto service = makeService();
    test::waitFor(service->authenticate(kServer, QStringLiteral("a&b=c"), QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_TRUE(service->hasSession());

    standIn().reset();
    const auto other = makeService();
    test::waitFor(other->authenticate(kServer, QStringLiteral("demo+schule"), kUser, kPassword));
    EXPECT_TRUE(other->hasSession());
    EXPECT_EQ(standIn().requests()[0]["query"], "school=demo schule");
}

// The limit itself is already too late: after 479 seconds the second login sends nothing, after
// 480 the old session is logged out and a new one opened. Another user gets a new session after
// one second, so a session is not shared between logins.
TEST_F(WebUntisServiceTest, ASessionIsReusedForTheSameLoginWithin480Seconds)
{
    struct Case
    {
        const char* name;
        std::chrono::seconds after;
        QString user;
        QString password;
        QStringList requests;  // of the second login
    };
    const Case cases[] = {
        {"same login, 479 s", std::chrono::seconds(479), kUser, kPassword, {}},
        {"same login, 480 s", std::chrono::seconds(480), kUser, kPassword, {"logout", "authenticate"}},
        {"other login",
         std::chrono::seconds(1),
         QStringLiteral("sekretariat"),
         QStringLiteral("stempel-und-akte"),
         {"logout", "authenticate"}},
    };
    for (const Case& c : cases) {
        standIn().reset();
        const auto service = makeService();
        signIn(*service);
        // Moves just the clock. The session has not been released, so the idle logout plays no
        // part and the login alone decides.
        m_clock->set(m_clock->now().plus(c.after));
        signIn(*service, c.user, c.password);
        // Skips the first login; what remains was sent by the second.
        EXPECT_EQ(methods().mid(1), c.requests) << c.name;
    }
}

// Each login takes a hold on the session, even one that sends no request, and releaseSession gives
// one back. The idle timer is armed when the last hold goes, so with two logins the first release
// must leave it off.
TEST_F(WebUntisServiceTest, TheIdleLogoutWaitsForTheLastHolder)
{
    const auto service = makeService();
    signIn(*service);                           // A
    signIn(*service);                           // B, on the same session
    service->releaseSession(kServer, kSchool);  // A is done
    EXPECT_FALSE(m_timer->isActive());
    // Eight steps of 60 seconds make 480, the full idle limit, spent while B still holds the
    // session. Neither a logout nor a second login may come of it.
    for (int minute = 0; minute < 8; ++minute) {
        pass(std::chrono::seconds(60));
        test::waitFor(service->fetchSubjects(kServer, kSchool));  // B works on
    }
    test::waitFor(service->fetchTeacherTimetable(kServer, kSchool,
                                                 DaySpan(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 15))));
    EXPECT_EQ(methods().count(QStringLiteral("authenticate")), 1);
    EXPECT_FALSE(methods().contains(QStringLiteral("logout")));

    // B is done too: 480 s later the session is logged out, and not before.
    service->releaseSession(kServer, kSchool);
    EXPECT_TRUE(m_timer->isActive());
    // Stops one second short, so the next step shows that the limit is 480 and not less.
    pass(std::chrono::seconds(479));
    EXPECT_TRUE(service->hasSession());
    pass(std::chrono::seconds(1));
    EXPECT_EQ(methods().last(), QStringLiteral("logout"));
    // The session ends with the logout's answer, which may still be on its way.
    EXPECT_TRUE(test::waitUntil([&] { return !service->hasSession(); }));
}

// The answer -8520 makes the client log in again and repeat the call once. The caller notices
// nothing unless the repeat fails as well.
TEST_F(WebUntisServiceTest, AnExpiredSessionIsRenewedOnceSilently)
{
    const auto service = makeService();
    signIn(*service);
    standIn().adminOk("POST", QStringLiteral("/admin/sessions/expire"), Json::object());
    const Json rooms = test::waitFor(service->fetchRooms(kServer, kSchool));
    EXPECT_EQ(rooms.size(), 3u);
    // The first getRooms fails on the expired session, the second is the same call under the new
    // one.
    EXPECT_EQ(methods(), (QStringList{"authenticate", "getRooms", "authenticate", "getRooms"}));
    const Json log = calls();
    // Entry 1 is the refused call and entry 3 its repeat. Different cookies prove that the repeat
    // used the renewed session.
    EXPECT_NE(log[3]["session"], log[1]["session"]);

    // A second -8520 on the repeated call is the call's failure, code and all.
    standIn().fault(QStringLiteral("getSubjects"),
                    {{"respond",
                      {{"status", 200},
                       {"body",
                        {{"jsonrpc", "2.0"},
                         {"id", "req-subjects"},
                         {"error", {{"code", -8520}, {"message", "not authenticated"}}}}}}}},
                    1, 2);
    // The fault covers two answers. With one, the repeat would succeed, as it did for the rooms
    // above.
    const Failure failure = failureOf(service->fetchSubjects(kServer, kSchool));
    EXPECT_EQ(failure.type, "WebUntisApiException");
    EXPECT_EQ(failure.code, -8520);
    EXPECT_EQ(failure.message, QStringLiteral("Fehler beim Abruf der Fächer: not authenticated"));
    // The first four entries belong to the rooms. One login between two calls shows that the
    // renewal is not tried a second time.
    EXPECT_EQ(methods().mid(4), (QStringList{"getSubjects", "authenticate", "getSubjects"}));
}

TEST_F(WebUntisServiceTest, RefusalsAndFallbacks)
{
    const auto service = makeService();
    // Without a session: subjects are empty and school years fall back, both without a request.
    EXPECT_EQ(test::waitFor(service->fetchSubjects(kServer, kSchool)), Json::array());
    // The fallback runs from 1 August to 31 July and has no id. The server's own answer further
    // down has the same dates, so the id is what tells the two apart.
    const WebUntisSchoolYear fallback = test::waitFor(service->getExactSchoolYearDates(kServer, kSchool, 2025));
    EXPECT_EQ(fallback.id, std::nullopt);
    EXPECT_EQ(fallback.zeitraum, DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31)));
    // Classes and the timegrid throw without a session, where subjects give an empty list.
    EXPECT_EQ(failureOf(service->fetchClasses(kServer, kSchool, std::nullopt)).message,
              QStringLiteral("Nicht eingeloggt!"));
    EXPECT_EQ(failureOf(service->fetchTimegridUnits(kServer, kSchool)).message, QStringLiteral("Nicht eingeloggt!"));
    // Has to stand before the first authenticate below, since the log is not reset in between.
    EXPECT_TRUE(standIn().requests().empty());

    const Failure badPassword = failureOf(service->authenticate(kServer, kSchool, kUser, QStringLiteral("falsch")));
    EXPECT_EQ(badPassword.code, -8504);
    EXPECT_EQ(badPassword.message, QStringLiteral("bad credentials"));
    standIn().fault(
        QStringLiteral("authenticate"),
        {{"respond", {{"status", 200}, {"body", {{"jsonrpc", "2.0"}, {"id", "1"}, {"error", {{"code", -8997}}}}}}}});
    // The planted error has a code but no message, and this text takes the message's place.
    EXPECT_EQ(failureOf(service->authenticate(kServer, kSchool, kUser, kPassword)).message,
              QStringLiteral("Unbekannter Fehler"));
    // Between two school years: a server fault with a text of its own, whatever the server says.
    standIn().fault(QStringLiteral("authenticate"),
                    {{"respond",
                      {{"status", 200},
                       {"body", {{"jsonrpc", "2.0"}, {"id", "1"}, {"error", {{"code", -8998}, {"message", "x"}}}}}}}});
    const Failure noYear = failureOf(service->authenticate(kServer, kSchool, kUser, kPassword));
    EXPECT_EQ(noYear.message, QStringLiteral("WebUntis-Server meldet kein laufendes Schuljahr (Fehler -8998)"));
    // The code decides the kind of rejection, so the exception must keep -8998 although its text
    // was replaced.
    EXPECT_EQ(UntisRejection::ofCode(noYear.code).kind, UntisRejectionKind::serverError);
    standIn().fault(QStringLiteral("authenticate"), {{"respond", {{"status", 503}, {"body_raw", "Wartung"}}}});
    const Failure unavailable = failureOf(service->authenticate(kServer, kSchool, kUser, kPassword));
    // An HTTP error puts its status where a protocol error has its code, and at login the body
    // becomes part of the message.
    EXPECT_EQ(unavailable.code, 503);
    EXPECT_EQ(unavailable.message, QStringLiteral("HTTP 503: Wartung"));

    // This login succeeds, so each fault above has to be used up by the one login that follows it.
    signIn(*service);
    standIn().fault(QStringLiteral("getRooms"), {{"respond", {{"status", 500}, {"body_raw", "Fehler"}}}});
    const Failure rooms = failureOf(service->fetchRooms(kServer, kSchool));
    EXPECT_EQ(rooms.code, 500);
    // The rooms call names what was being fetched and leaves the body out, unlike the login above.
    EXPECT_EQ(rooms.message, QStringLiteral("Fehler beim Abruf der Räume: HTTP 500"));

    const WebUntisSchoolYear year = test::waitFor(service->getExactSchoolYearDates(kServer, kSchool, 2025));
    EXPECT_EQ(year.id, 11);
    EXPECT_EQ(year.zeitraum, DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31)));
    // With a session, a year the server does not list is an error and gets no fallback. It carries
    // no code, since the server itself refused nothing.
    const Failure missingYear = failureOf(service->getExactSchoolYearDates(kServer, kSchool, 2031));
    EXPECT_EQ(missingYear.message, QStringLiteral("Gewünschtes Schuljahr (2031) nicht in WebUntis gefunden."));
    EXPECT_EQ(missingYear.code, std::nullopt);
}

// A login without a person is valid and opens a session. What is missing is whose timetable to ask
// for, so the call is refused locally, with the same kind of text as for a missing login, and the
// log keeps its single entry.
TEST_F(WebUntisServiceTest, AnAccountWithoutAPersonAsksForNoTimetable)
{
    const auto service = makeService();
    signIn(*service, QStringLiteral("sekretariat"), QStringLiteral("stempel-und-akte"));
    EXPECT_TRUE(service->hasSession());
    EXPECT_EQ(service->personId(), std::nullopt);
    const Failure failure = failureOf(service->fetchTeacherTimetable(
        kServer, kSchool, DaySpan(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19))));
    EXPECT_EQ(failure.type, "StateError");
    EXPECT_EQ(failure.message, QStringLiteral("Nicht bei WebUntis eingeloggt!"));
    EXPECT_EQ(methods(), QStringList{"authenticate"});
}

TEST_F(WebUntisServiceTest, DisposingWithTheIdleTimerArmedSendsNoLogout)
{
    const auto service = makeService();
    signIn(*service);
    // The one hold is given back, which arms the timer; dispose then has something to stop.
    service->releaseSession(kServer, kSchool);
    EXPECT_TRUE(m_timer->isActive());
    service->dispose();
    EXPECT_FALSE(m_timer->isActive());
    EXPECT_FALSE(service->hasSession());
    // A disposed client refuses to log in again. The log below still has one entry, so neither
    // dispose nor this attempt sent anything.
    EXPECT_EQ(failureOf(service->authenticate(kServer, kSchool, kUser, kPassword)).type, "StateError");
    EXPECT_EQ(methods(), QStringList{"authenticate"});
}

// Failures of transport or format reach the caller under their own type. They must not set off the
// new login that -8520 does, as a broken answer says nothing about the session.
TEST_F(WebUntisServiceTest, FaultsOfTheWirePassUnchanged)
{
    struct Case
    {
        const char* name;
        Json action;
        std::string type;
    };
    // Qt sends a request once more when a kept connection closes before any answer: the drop
    // holds for every try.
    const Case cases[] = {
        {"dropped connection", {{"drop", true}}, "HttpClientException"},
        {"invalid JSON", {{"respond", {{"status", 200}, {"body_raw", "{\"result\": ["}}}}, "FormatException"},
        {"deeply nested", {{"respond", {{"status", 200}, {"body_raw", std::string(100, '[')}}}}, "FormatException"},
        {"a result of the wrong shape",
         {{"respond", {{"status", 200}, {"body", {{"jsonrpc", "2.0"}, {"id", "3"}, {"result", {{"a", 1}}}}}}}},
         "FormatException"},
        // A redirect is an answer, never followed: the password would travel on.
        {"redirect",
         {{"respond", {{"status", 302}, {"headers", {{"Location", "http://127.0.0.1:9/WebUntis/jsonrpc.do"}}}}}},
         "WebUntisApiException"},
    };
    const DaySpan week(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19));
    for (const Case& c : cases) {
        standIn().reset();
        const auto service = makeService();
        signIn(*service);
        // The -1 keeps the fault in place for every repeat. Were it used up by the first try, Qt's
        // own second try would get a normal timetable.
        standIn().fault(QStringLiteral("getTimetable"), c.action, 1, -1);
        EXPECT_EQ(failureOf(service->fetchTeacherTimetable(kServer, kSchool, week)).type, c.type) << c.name;
        // No new login, no redirect followed: only the timetable request, as often as it was sent.
        const QStringList sent = methods();
        EXPECT_EQ(sent.first(), QStringLiteral("authenticate")) << c.name;
        // True when everything after the login is a getTimetable: for a login and two tries, 2
        // equals 3 - 1.
        EXPECT_EQ(sent.mid(1).filter(QStringLiteral("getTimetable")).size(), sent.size() - 1) << c.name;
        // Without this the line above would also pass for a lone login, where 0 equals 1 - 1.
        EXPECT_GE(sent.size(), 2) << c.name;
    }
}

// Runs in real time with a limit of 300 ms. It catches the exception itself because failureOf does
// not keep the duration.
TEST_F(WebUntisServiceTest, AHangingAnswerEndsAtTheDeadline)
{
    const auto service = makeService(std::chrono::milliseconds(300));
    signIn(*service);
    standIn().fault(QStringLiteral("getRooms"), {{"hang", true}});
    QElapsedTimer elapsed;
    // Starts after the login, so just the hanging call is measured.
    elapsed.start();
    std::optional<std::chrono::milliseconds> waited;
    try {
        test::waitFor(service->fetchRooms(kServer, kSchool));
        ADD_FAILURE() << "no time-out";
    } catch (const TimeoutException& error) {
        // The limit is shown in seconds, so 300 ms reads as 0.3.
        EXPECT_EQ(error.message(), QStringLiteral("WebUntis antwortet nicht (Timeout nach 0.3 Sekunden)"));
        waited = error.duration();
    }
    EXPECT_EQ(waited, std::chrono::milliseconds(300));
    // The lower bound leaves 50 ms for a timer that fires early, the upper one leaves room for a
    // slow machine and still proves that the call ended.
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_LT(elapsed.elapsed(), 5000);
    standIn().adminOk("POST", QStringLiteral("/admin/faults/release"));
}

}  // namespace
}  // namespace sorvantik
