#include "server/tests/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace sorvantik::server::test {
namespace {

using HolidayRoutesTest = ServerFixture;

QString holidaysPath(const char* country, const char* subdivision, const char* from, const char* to)
{
    return QStringLiteral("/holidays?countryIsoCode=%1&subdivisionCode=%2&validFrom=%3&validTo=%4")
        .arg(QLatin1String(country), QLatin1String(subdivision), QLatin1String(from), QLatin1String(to));
}

std::vector<std::string> namesOf(const Json& answer)
{
    std::vector<std::string> names;
    for (const Json& entry : answer) {
        names.push_back(entry["name"].get<std::string>());
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

const Json kBavaria = {
    {"attribution", "Testdaten, ODbL 1.0"},
    {"DE", Json::array({{{"start_date", "2025-10-03"},
                         {"end_date", "2025-10-03"},
                         {"type", "public"},
                         {"name", "Tag der Deutschen Einheit"}}})},
    {"DE-BY",
     Json::array(
         {{{"start_date", "2025-11-03"}, {"end_date", "2025-11-07"}, {"type", "school"}, {"name", "Herbstferien"}}})},
};

TEST_F(HolidayRoutesTest, TheSampleAnswersEachRegionWithWholeOverlappingHolidaysInOrder)
{
    addAccount();
    const QString access = token();
    // The window of 25/26 in Germany: 28 days before the school year until 56 days after it.
    const HttpResult lowerSaxony = call("GET", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), access);
    ASSERT_EQ(lowerSaxony.status, 200) << lowerSaxony.body.toStdString();
    const Json answer = lowerSaxony.json();
    ASSERT_TRUE(answer.is_array());
    // Summer holidays that began the day before the window come whole, not cut to it.
    EXPECT_EQ(
        answer[0],
        Json({{"start_date", "2025-07-03"}, {"end_date", "2025-08-13"}, {"type", "school"}, {"name", "Sommerferien"}}));
    for (std::size_t i = 1; i < answer.size(); ++i) {
        const auto key = [&](std::size_t at) {
            return std::make_pair(answer[at]["start_date"].get<std::string>(), answer[at]["type"].get<std::string>());
        };
        EXPECT_LE(key(i - 1), key(i)) << "at " << i;
        EXPECT_LE(answer[i]["start_date"].get<std::string>(), answer[i]["end_date"].get<std::string>());
        EXPECT_LE(answer[i]["start_date"].get<std::string>(), "2026-09-25");
        EXPECT_GE(answer[i]["end_date"].get<std::string>(), "2025-07-04");
    }
    const std::vector<std::string> names = namesOf(answer);
    EXPECT_TRUE(contains(names, "Tag der Deutschen Einheit")) << "nationwide holidays come along";
    EXPECT_TRUE(contains(names, "Reformationstag")) << "and the state's own";
    EXPECT_FALSE(contains(names, "Nationalfeiertag"));
    EXPECT_FALSE(contains(names, "Neujahr") && answer.back()["start_date"] < "2026-01-01");

    // Both school years of each region of the sample.
    for (const auto& [country, subdivision, from, to] :
         {std::tuple{"DE", "DE-NI", "2026-07-04", "2027-09-25"}, std::tuple{"AT", "AT-1", "2025-08-04", "2026-10-26"},
          std::tuple{"AT", "AT-1", "2026-08-04", "2027-10-26"}, std::tuple{"CH", "CH-AG", "2025-07-04", "2026-09-25"},
          std::tuple{"CH", "CH-AG", "2026-07-04", "2027-09-25"}}) {
        const HttpResult result = call("GET", holidaysPath(country, subdivision, from, to), access);
        EXPECT_EQ(result.status, 200) << subdivision << ' ' << from;
        const std::vector<std::string> found = namesOf(result.json());
        EXPECT_TRUE(contains(found, "Sommerferien")) << subdivision << ' ' << from;
        EXPECT_GE(found.size(), 10u) << subdivision << ' ' << from;
    }
}

TEST_F(HolidayRoutesTest, BadQueriesUnknownSubdivisionsAndMissingTokensAreRefused)
{
    addAccount();
    const QString access = token();
    struct Case
    {
        const char* what;
        QString path;
        QString token;
        int status;
        const char* detail;
    };
    const Case cases[] = {
        {"no token", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), QString(), 401, "token_invalid"},
        {"foreign token", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), QStringLiteral("a.b.c"), 401,
         "token_invalid"},
        {"no subdivision", QStringLiteral("/holidays?countryIsoCode=DE&validFrom=2025-07-04&validTo=2026-09-25"),
         access, 400, "bad_query"},
        {"no window", QStringLiteral("/holidays?countryIsoCode=DE&subdivisionCode=DE-NI"), access, 400, "bad_query"},
        {"subdivision of another country", holidaysPath("DE", "AT-1", "2025-07-04", "2026-09-25"), access, 400,
         "bad_query"},
        {"lower case", holidaysPath("de", "de-ni", "2025-07-04", "2026-09-25"), access, 400, "bad_query"},
        {"no day", holidaysPath("DE", "DE-NI", "2025-02-30", "2026-09-25"), access, 400, "bad_query"},
        {"a time", holidaysPath("DE", "DE-NI", "2025-07-04T00:00:00", "2026-09-25"), access, 400, "bad_query"},
        {"reversed window", holidaysPath("DE", "DE-NI", "2026-09-25", "2025-07-04"), access, 400, "bad_query"},
        {"801 days", holidaysPath("DE", "DE-NI", "2025-01-01", "2027-03-13"), access, 400, "bad_query"},
        {"unknown subdivision", holidaysPath("DE", "DE-XX", "2025-07-04", "2026-09-25"), access, 404,
         "unknown_subdivision"},
        {"a country alone", holidaysPath("DE", "DE-", "2025-07-04", "2026-09-25"), access, 400, "bad_query"},
    };
    for (const Case& c : cases) {
        const HttpResult result = call("GET", c.path, c.token);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(detailOf(result), c.detail) << c.what;
    }
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-NI", "2025-01-01", "2027-03-12"), access).status, 200)
        << "800 days still answer";
}

TEST_F(HolidayRoutesTest, TheHarnessReplacesTheDataUntilTheResetAndFaultRulesApply)
{
    addAccount();
    QString access = token();
    const Json counts = server().adminOk("POST", QStringLiteral("/admin/holidays"), kBavaria);
    EXPECT_EQ(counts["holidays"], 2);
    const Json bavaria = call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).json();
    EXPECT_EQ(namesOf(bavaria), (std::vector<std::string>{"Tag der Deutschen Einheit", "Herbstferien"}));
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), access).status, 404);

    Json reversed = kBavaria;
    reversed["DE-BY"][0]["start_date"] = "2025-11-08";
    const HttpResult refused = server().admin("POST", QStringLiteral("/admin/holidays"), reversed);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(detailOf(refused), "bad_holidays");
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).json(), bavaria)
        << "a refused set changes nothing";

    server().fault({{"path", "/holidays"}}, {{"respond", {{"status", 500}, {"body", {{"detail", "kaputt"}}}}}});
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).status, 500);

    server().adminOk("POST", QStringLiteral("/admin/reset"));
    addAccount();
    access = token();
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).status, 404);
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), access).status, 200);
}

// The operator's import, run as the program itself: a bad row is named with its line and keeps
// the data as it was; a good file is what the next start hands out.
class HolidayImportTest : public ::testing::Test
{
protected:
    static int import(const QString& dataDir, const QByteArray& content, QString* errors = nullptr)
    {
        QTemporaryDir source;
        QFile file(QDir(source.path()).filePath(QStringLiteral("ferien.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QProcess process;
        process.start(QStringLiteral(SORVANTIK_SERVER_BINARY),
                      {QStringLiteral("import-holidays"), file.fileName(), QStringLiteral("--data-dir"), dataDir});
        EXPECT_TRUE(process.waitForFinished(20000));
        if (errors != nullptr) {
            *errors = QString::fromUtf8(process.readAllStandardError());
        }
        return process.exitCode();
    }

    QTemporaryDir data;
};

TEST_F(HolidayImportTest, ABadRowIsRefusedWithItsLineAndAGoodFileServesFromTheNextStart)
{
    const QByteArray good = QByteArray::fromStdString(kBavaria.dump(2));
    ASSERT_EQ(import(data.path(), good), 0);
    const QString stored = QDir(data.path()).filePath(QStringLiteral("holidays.json"));

    const struct
    {
        const char* what;
        QByteArray text;
        const char* reason;
    } bad[] = {
        {"reversed",
         QByteArrayLiteral("{\n \"attribution\": \"ODbL\",\n \"DE-BY\": [\n"
                           "  {\"start_date\": \"2025-11-03\", \"end_date\": \"2025-11-07\", "
                           "\"type\": \"school\", \"name\": \"Herbstferien\"},\n"
                           "  {\"start_date\": \"2025-12-24\", \"end_date\": \"2025-12-20\", "
                           "\"type\": \"school\", \"name\": \"Weihnachten\"}\n ]\n}\n"),
         "Zeile 5: start_date liegt nach end_date"},
        {"unknown type",
         QByteArrayLiteral("{\"attribution\": \"ODbL\", \"DE-BY\": [\n\n{\"start_date\": \"2025-11-03\", "
                           "\"end_date\": \"2025-11-07\", \"type\": \"bank\", \"name\": \"x\"}]}"),
         "Zeile 3: type"},
        {"no attribution",
         QByteArrayLiteral("{\"DE-BY\": [{\"start_date\": \"2025-11-03\", \"end_date\": \"2025-11-07\", "
                           "\"type\": \"school\", \"name\": \"x\"}]}"),
         "attribution"},
        {"broken JSON", QByteArrayLiteral("{\"attribution\": \"ODbL\",\n\"DE-BY\": [\n{\"start_date\": }]}"),
         "Zeile 3: kein gültiges JSON"},
        {"a key twice",
         QByteArrayLiteral("{\"attribution\": \"ODbL\", \"DE-BY\": [], \"DE-BY\": [{\"start_date\": "
                           "\"2025-11-03\", \"end_date\": \"2025-11-07\", \"type\": \"school\", \"name\": \"x\"}, 1]}"),
         "mehrfach"},
        {"a bad key", QByteArrayLiteral("{\"attribution\": \"ODbL\", \"Bayern\": []}"), "Bayern"},
    };
    for (const auto& c : bad) {
        QString errors;
        EXPECT_EQ(import(data.path(), c.text, &errors), 1) << c.what;
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << c.what << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("Nichts übernommen"))) << c.what;
        QFile kept(stored);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), good) << c.what << ": the stored set stays";
    }

    sorvantik::test::AccountServer restarted({QStringLiteral("--data-dir"), data.path()});
    restarted.adminOk(
        "POST", QStringLiteral("/admin/accounts"),
        {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}});
    const HttpResult login =
        sorvantik::test::httpRequest("POST", restarted.url(QStringLiteral("/auth/login")),
                                     "username=" + QUrl::toPercentEncoding(kEmail) + "&password="
                                         + QUrl::toPercentEncoding(kAuthKey) + "&client_id=geraet-1&device_label=Linux",
                                     {{"Content-Type", "application/x-www-form-urlencoded"}});
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(login.json().value("access_token", std::string()));
    const auto get = [&](const char* country, const char* subdivision) {
        return sorvantik::test::httpRequest(
            "GET", restarted.url(holidaysPath(country, subdivision, "2025-07-04", "2026-09-25")), {},
            {{"Authorization", bearer}});
    };
    EXPECT_EQ(namesOf(get("DE", "DE-BY").json()),
              (std::vector<std::string>{"Tag der Deutschen Einheit", "Herbstferien"}));
    EXPECT_EQ(get("DE", "DE-NI").status, 404) << "the import replaces the sample";
}

}  // namespace
}  // namespace sorvantik::server::test
