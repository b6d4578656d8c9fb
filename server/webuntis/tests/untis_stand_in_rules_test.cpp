#include "tests/support/webuntis_stand_in.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

// The stand-in's own rules, each as real school servers answer: one request per case, over raw
// HTTP, against the demo fixture.
namespace sorvantik::server::test {
namespace {

using Json = nlohmann::ordered_json;
using sorvantik::test::HttpResult;
using sorvantik::test::WebUntisStandIn;

// Percent-encoded as it goes on the wire; the request log shows the same query decoded, with a
// plain space.
const QString kDemo = QStringLiteral("school=Demo%20Schule");
// Given as klasseFields, subjectFields or roomFields, this list makes the timetable send names
// besides the ids.
const Json kFields = Json::array({"id", "name", "longname"});

class UntisStandInRulesTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_standIn = std::make_unique<WebUntisStandIn>(); }
    static void TearDownTestSuite() { s_standIn.reset(); }
    void SetUp() override { standIn().reset(); }
    static WebUntisStandIn& standIn() { return *s_standIn; }

    // Checks nothing itself and takes the body as bytes, so cases can send broken JSON and look at
    // status and headers. An empty cookie sends no Cookie header at all, which is how a request
    // without a session is made.
    static HttpResult post(const QString& query, const QByteArray& body, const QByteArray& cookie = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (!cookie.isEmpty()) {
            headers.append({"Cookie", cookie});
        }
        return sorvantik::test::httpRequest("POST", standIn().rpcUrl(query), body, headers);
    }

    // For well-formed calls only. Status 200 is expected even when the call fails, because errors
    // travel inside the JSON answer; callers look for them with errorCode. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    static Json rpc(const QString& method, const Json& params, const QByteArray& cookie = {},
                    const QString& query = kDemo)
    {
        const Json request{{"id", "7"}, {"method", method.toStdString()}, {"params", params}, {"jsonrpc", "2.0"}};
        const HttpResult result = post(query, QByteArray::fromStdString(request.dump()), cookie);
        EXPECT_EQ(result.status, 200) << result.body.toStdString();
        return result.json();
    }

    // The session cookie of a login.
    static QByteArray login(const QString& user = QStringLiteral("mueller"),
                            const QString& password = QStringLiteral("tafel-und-kreide"), const QString& query = kDemo)
    {
        const Json answer =
            rpc(QStringLiteral("authenticate"),
                {{"user", user.toStdString()}, {"password", password.toStdString()}, {"client", "test"}}, {}, query);
        return "JSESSIONID=" + QByteArray::fromStdString(answer["result"].value("sessionId", std::string()));
    }

    // Asks for teacher 17 from Monday 15 to Friday 19 September 2025 unless told otherwise.
    // update() replaces whole top-level keys: a case giving only startDate keeps the end 20250919,
    // and one giving "element" must name both id and type.
    static Json timetable(const QByteArray& cookie, Json options)
    {
        Json base{{"element", {{"id", 17}, {"type", 2}}}, {"startDate", 20250915}, {"endDate", 20250919}};
        base.update(options);
        return rpc(QStringLiteral("getTimetable"), {{"options", base}}, cookie);
    }

private:
    static inline std::unique_ptr<WebUntisStandIn> s_standIn;
};

// Gives nullopt for an answer with a result, so one comparison covers both outcomes: EXPECT_EQ
// with a number wants that error, with std::nullopt wants success.
std::optional<int> errorCode(const Json& answer)
{
    return answer.contains("error") ? std::optional(answer["error"]["code"].get<int>()) : std::nullopt;
}

TEST_F(UntisStandInRulesTest, EnvelopeAndSchool)
{
    struct Case
    {
        const char* name;
        QString query;
        QByteArray body;
        std::optional<int> code;  // none: a result
    };
    // None of these requests carries a cookie, so the table also fixes the order of the checks: a
    // bad envelope, unknown method, wrong params or unknown school is reported before the missing
    // session. The last case shows this, being the "unknown school" request sent to a known
    // school, and only there does -8520 appear. For the two spellings of the school, demo%2Bschule
    // decodes to "demo+schule", which does not exist, while demo+schule decodes to "demo schule"
    // and matches "Demo Schule".
    const Case cases[] = {
        {"not JSON", kDemo, "{\"id\":", -32700},
        {"nested too deep", kDemo, QByteArray(40, '['), -32700},
        {"not an object", kDemo, "[1,2]", -32600},
        {"no jsonrpc member", kDemo, R"({"id":"1","method":"getRooms"})", -32600},
        {"method not a text", kDemo, R"({"id":"1","method":7,"jsonrpc":"2.0"})", -32600},
        {"no id", kDemo, R"({"method":"getRooms","jsonrpc":"2.0"})", -32600},
        {"unknown method", kDemo, R"({"id":"1","method":"getStudents","params":{},"jsonrpc":"2.0"})", -32601},
        {"params not an object", kDemo, R"({"id":"1","method":"getRooms","params":[1],"jsonrpc":"2.0"})", -32602},
        {"unknown school", QStringLiteral("school=Nirgendwo"),
         R"({"id":"1","method":"getRooms","params":{},"jsonrpc":"2.0"})", -8500},
        {"no school", QString(), R"({"id":"1","method":"getRooms","params":{},"jsonrpc":"2.0"})", -8500},
        {"%2B is a plus", QStringLiteral("school=demo%2Bschule"),
         R"({"id":"1","method":"authenticate","params":{"user":"mueller","password":"tafel-und-kreide"},"jsonrpc":"2.0"})",
         -8500},
        {"+ is a space, case ignored", QStringLiteral("school=demo+schule"),
         R"({"id":"1","method":"authenticate","params":{"user":"mueller","password":"tafel-und-kreide"},"jsonrpc":"2.0"})",
         std::nullopt},
        {"wrong password", kDemo,
         R"({"id":"1","method":"authenticate","params":{"user":"mueller","password":"x"},"jsonrpc":"2.0"})", -8504},
        {"login without password", kDemo,
         R"({"id":"1","method":"authenticate","params":{"user":"mueller"},"jsonrpc":"2.0"})", -32602},
        {"no session", kDemo, R"({"id":"1","method":"getRooms","params":{},"jsonrpc":"2.0"})", -8520},
    };
    // The checks are non-fatal and carry the case name, so one failing case does not hide the
    // others.
    for (const Case& c : cases) {
        const HttpResult result = post(c.query, c.body);
        EXPECT_EQ(result.status, 200) << c.name;
        EXPECT_EQ(errorCode(result.json()), c.code) << c.name << ": " << result.body.toStdString();
        EXPECT_EQ(result.json()["jsonrpc"], "2.0") << c.name;
    }
    // Beyond the body limit the answer comes on the announced length alone, before any body byte.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), standIn().port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // 71680 bytes is 70 KiB, above kMaxBodyBytes (64 KiB, 65536). No body follows the headers, so
    // a server that waited for it would never answer.
    socket.write("POST /WebUntis/jsonrpc.do?" + kDemo.toLatin1()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 71680\r\n\r\n");
    QByteArray answer;
    // The status line is enough, so reading stops at the first line end. A timeout of 5 s or a
    // closed connection also ends the loop, and the check below then fails with whatever had
    // arrived.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
}

TEST_F(UntisStandInRulesTest, LoginsAndSessions)
{
    // Uses post instead of rpc because the response headers matter here, and because the id "1"
    // differs from the "7" that rpc sends. The account is one without a person, hence type 16 and
    // id -1.
    const HttpResult signedIn = post(
        kDemo,
        R"({"id":"1","method":"authenticate","params":{"user":"sekretariat","password":"stempel-und-akte"},"jsonrpc":"2.0"})");
    const Json result = signedIn.json()["result"];
    EXPECT_EQ(result["personType"], 16);
    EXPECT_EQ(result["personId"], -1);
    // The cookie is built from the sessionId in the body, so the calls below work without anything
    // from Set-Cookie.
    const QByteArray cookie = "JSESSIONID=" + QByteArray::fromStdString(result["sessionId"].get<std::string>());
    // The browser's cookies come along; the app must not need them.
    EXPECT_TRUE(signedIn.header("Set-Cookie").contains("JSESSIONID="));
    // The id comes back as the text it was sent as, not as a number.
    EXPECT_EQ(signedIn.json()["id"], "1");

    EXPECT_EQ(errorCode(rpc(QStringLiteral("getRooms"), Json::object(), cookie)), std::nullopt);
    // A session of one school is none at another.
    EXPECT_EQ(
        errorCode(rpc(QStringLiteral("getRooms"), Json::object(), cookie, QStringLiteral("school=Zweite%20Schule"))),
        -8520);
    // Idle past the limit, the session is gone.
    standIn().adminOk("POST", QStringLiteral("/admin/clock"), {{"advance_s", 601}});
    EXPECT_EQ(errorCode(rpc(QStringLiteral("getRooms"), Json::object(), cookie)), -8520);

    // A new session opened after the clock was moved, so the -8520 at the end comes from the
    // logout and not from idle time.
    const QByteArray other = login();
    EXPECT_EQ(errorCode(rpc(QStringLiteral("logout"), Json::object(), other)), std::nullopt);
    EXPECT_EQ(errorCode(rpc(QStringLiteral("getRooms"), Json::object(), other)), -8520);
}

TEST_F(UntisStandInRulesTest, TimetablesAsRealServersSendThem)
{
    const QByteArray cookie = login();
    struct Case
    {
        const char* name;
        Json options;
        // Gets the whole answer rather than the result, so the same table can hold cases that end
        // in an error.
        std::function<void(const Json&)> check;  // on the answer
    };
    // Gives null when no period has the id, which lets a case check that a period is absent. The
    // lookup goes by id, so the order of the periods does not matter.
    const auto periodOf = [](const Json& answer, qint64 id) {
        for (const Json& period : answer["result"]) {
            if (period["id"] == id) {
                return period;
            }
        }
        return Json();
    };
    // Each case's options are laid over the default week of teacher 17, so a case names only what
    // differs. The first ones look at what a period contains, the later ones at refusals.
    const Case cases[] = {
        {"no stat, ids only without fields",
         {{"showTeachers", true}, {"showClasses", true}, {"showSubjects", true}, {"showRooms", true}},
         [&](const Json& answer) {
             // A failing ASSERT leaves only this lambda; the remaining cases still run.
             ASSERT_TRUE(answer["result"].is_array());
             // Needed because the loop below would pass on an empty list without having checked a
             // single period.
             EXPECT_FALSE(answer["result"].empty());
             for (const Json& period : answer["result"]) {
                 EXPECT_FALSE(period.contains("stat")) << period.dump();
                 for (const char* list : {"kl", "su", "ro", "te"}) {
                     for (const Json& element : period[list]) {
                         EXPECT_FALSE(element.contains("name")) << period.dump();
                     }
                 }
                 EXPECT_FALSE(period.contains("lstext"));
                 EXPECT_FALSE(period.contains("info"));
             }
         }},
        {"names when fields ask for them",
         {{"klasseFields", kFields}, {"subjectFields", kFields}, {"roomFields", kFields}},
         [&](const Json& answer) {
             const Json period = periodOf(answer, 501250915);
             EXPECT_EQ(period["kl"][0]["name"], "5a");
             EXPECT_EQ(period["su"][0]["longname"], "Mathematik");
             EXPECT_EQ(period["ro"][0]["name"], "R101");
             // No teacherFields were sent, so teachers keep bare ids while the other three lists
             // have names: each list is switched on its own.
             EXPECT_FALSE(period["te"][0].contains("name"));
         }},
        {"a change only by code and orgid", Json::object(),
         [&](const Json& answer) {
             EXPECT_EQ(periodOf(answer, 501250915)["code"], "cancelled");
             // The id is the room now used and orgid the one it replaces: room 9 instead of 10.
             // The whole list is compared, so an extra member such as a name would fail too.
             EXPECT_EQ(periodOf(answer, 502250915)["ro"], Json::parse(R"([{"id":9,"orgid":10}])"));
             EXPECT_FALSE(periodOf(answer, 502250915).contains("code"));
             // Teacher 23 takes the lesson over from 17. The period still appears in 17's
             // timetable, where 17 is now found only in orgid.
             EXPECT_EQ(periodOf(answer, 511250916)["te"], Json::parse(R"([{"id":23,"orgid":17}])"));
             EXPECT_TRUE(periodOf(answer, 542250919).is_null());  // dropped that day
             EXPECT_TRUE(periodOf(answer, 601250915).is_null());  // another teacher's
         }},
        {"lstext and info only when asked",
         {{"showLsText", true}, {"showInfo", true}},
         [&](const Json& answer) {
             EXPECT_EQ(periodOf(answer, 541250919)["lstext"], "Bitte Atlas mitbringen");
             EXPECT_EQ(periodOf(answer, 541250919)["info"], "Elternabend 19 Uhr");
             // This period does have a substText, as the next case shows; it is left out here
             // because showSubstText was not sent.
             EXPECT_FALSE(periodOf(answer, 511250916).contains("substText"));
         }},
        {"substText when asked",
         {{"showSubstText", true}},
         [&](const Json& answer) { EXPECT_EQ(periodOf(answer, 511250916)["substText"], "Vertretung durch SCH"); }},
        {"another person's timetable",
         {{"element", {{"id", 23}, {"type", 2}}}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -8509); }},
        {"a class's timetable",
         {{"element", {{"id", 12}, {"type", 1}}}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -8509); }},
        {"across two school years",
         {{"startDate", 20250728}, {"endDate", 20250803}},
         [](const Json& answer) {
             // 28 July to 3 August 2025 touches two school years. The next case gets the same code
             // for a single day, 20 August 2026, because it falls in the gap before the year
             // starting on 7 September 2026. Only a range outside all years, as in September 2023,
             // gives -7004.
             EXPECT_EQ(errorCode(answer), -8507);
             EXPECT_EQ(answer["error"]["message"], "startDate and endDate are not within a single school year.");
         }},
        {"a day between two school years",
         {{"startDate", 20260820}, {"endDate", 20260820}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -8507); }},
        {"before every school year",
         {{"startDate", 20230904}, {"endDate", 20230908}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -7004); }},
        {"a date that is no day",
         {{"startDate", 20250231}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -32602); }},
        {"end before start",
         {{"startDate", 20250919}, {"endDate", 20250915}},
         [](const Json& answer) { EXPECT_EQ(errorCode(answer), -32602); }},
    };
    // The checks do not know their case's name, so the trace adds it to their failure messages.
    // All cases share one session.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(timetable(cookie, c.options));
    }
    // An account that may not read timetables.
    const QByteArray student = login(QStringLiteral("schueler"), QStringLiteral("ranzen-und-heft"));
    // The range is a single valid day inside a school year, so the dates cannot be the cause. The
    // code is the same as for another person's timetable.
    EXPECT_EQ(
        errorCode(rpc(
            QStringLiteral("getTimetable"),
            {{"options", {{"element", {{"id", 301}, {"type", 2}}}, {"startDate", 20250915}, {"endDate", 20250915}}}},
            student)),
        -8509);
}

TEST_F(UntisStandInRulesTest, MasterData)
{
    const QByteArray cookie = login();
    // Keeps the order of the answer, so the comparisons below check the sequence as well as the
    // names.
    const auto names = [](const Json& list) {
        QStringList result;
        for (const Json& entry : list) {
            result.append(QString::fromStdString(entry["name"].get<std::string>()));
        }
        return result;
    };
    // Class 9d belongs to year 10 but not to year 11, so the two calls together show that
    // schoolyearId really selects the list.
    EXPECT_EQ(names(rpc(QStringLiteral("getKlassen"), {{"schoolyearId", 10}}, cookie)["result"]),
              (QStringList{"5a", "7b", "10c", "9d"}));
    EXPECT_EQ(names(rpc(QStringLiteral("getKlassen"), {{"schoolyearId", 11}}, cookie)["result"]),
              (QStringList{"5a", "7b", "10c"}));
    // A school year given as text is refused as a wrong parameter, whereas the unknown parameter
    // "unbekannt" in the next call is simply ignored.
    EXPECT_EQ(errorCode(rpc(QStringLiteral("getKlassen"), {{"schoolyearId", "elf"}}, cookie)), -32602);
    EXPECT_EQ(names(rpc(QStringLiteral("getRooms"), {{"unbekannt", true}}, cookie)["result"]),
              (QStringList{"R101", "R102", "Halle"}));
    const Json years = rpc(QStringLiteral("getSchoolyears"), Json::object(), cookie)["result"];
    // Fatal, because the line below reads the third entry and indexing past the end of a const
    // array is undefined.
    ASSERT_EQ(years.size(), 4u);
    EXPECT_EQ(years[2]["startDate"], 20260907);  // after the gap
    EXPECT_EQ(rpc(QStringLiteral("getTimegridUnits"), Json::object(), cookie)["result"][0]["timeUnits"].size(), 8u);
    // The second school names every unit "0".
    const QString second = QStringLiteral("school=Zweite%20Schule");
    // The second school must be named in the login and in the call, since a session counts only
    // for the school it was opened at.
    const QByteArray krause = login(QStringLiteral("krause"), QStringLiteral("vokabel-heft"), second);
    // Kept in a local: a range over a member of a temporary answer would outlive the answer.
    const Json grid = rpc(QStringLiteral("getTimegridUnits"), Json::object(), krause, second);
    // With the same name on all units of the first day, a name cannot serve to tell them apart.
    for (const Json& unit : grid["result"][0]["timeUnits"]) {
        EXPECT_EQ(unit["name"], "0");
    }
}

TEST_F(UntisStandInRulesTest, TheRequestLogMasksThePassword)
{
    login();
    const Json log = standIn().requests();
    // Exactly one entry: the login just made. The harness's own reset and log requests do not show
    // up in this log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["body"]["params"]["password"], "<redacted>");
    EXPECT_EQ(log[0]["body"]["params"]["user"], "mueller");
    EXPECT_EQ(log[0]["query"], "school=Demo Schule");
    // Searches the whole log text, so the password must not turn up in another member either.
    EXPECT_EQ(QByteArray::fromStdString(log.dump()).contains("tafel-und-kreide"), false);
}

}  // namespace
}  // namespace sorvantik::server::test
