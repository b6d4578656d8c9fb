/*
 * Checks what the /holidays route answers and how the import-holidays command replaces its data.
 * The route tests sign in, request a region and a window, and compare the JSON list or the error
 * detail. One of them swaps the data through /admin/holidays and returns to the shipped set with a
 * reset. The import tests run the server binary on a temporary data folder and compare the stored
 * holidays.json byte for byte after a refused import. kBavaria, a set of two entries, serves both
 * groups.
 */
#include "packages/settings/region_tables.h"
#include "server/tests/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace sorvantik::server::test {
namespace {

using HolidayRoutesTest = ServerFixture;

// The values go into the query exactly as given, without checks or escaping, so the refusal tests
// can pass malformed dates and codes through the same helper.
QString holidaysPath(const char* country, const char* subdivision, const char* from, const char* to)
{
    // The four-argument arg() fills the placeholders in one pass, so a value that itself contained
    // a percent sign and a digit would not be filled again.
    return QStringLiteral("/holidays?countryIsoCode=%1&subdivisionCode=%2&validFrom=%3&validTo=%4")
        .arg(QLatin1String(country), QLatin1String(subdivision), QLatin1String(from), QLatin1String(to));
}

// Keeps the order of the answer, so comparing the result with a list checks the sorting as well as
// the names. Each entry must have a name, because a missing key must not be read through a const
// Json.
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

// A country key holds what applies to the whole country, a subdivision key what applies to that
// region alone. A request for DE-BY therefore gets both rows, one for DE-NI only the first, and
// one for Austria nothing. The import tests also write this value out as the text of a good file,
// so it must stay valid for both ways in.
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

// A school year's window as the app asks for it: 28 days before its first day to 56 days after its
// last (August to July; in Austria September to August).
std::pair<std::string, std::string> windowOf(const QString& country, int firstYear)
{
    // For DE and 2025 the year runs from 2025-08-01 to 2026-07-31, which gives the window
    // 2025-07-04 to 2026-09-25. For AT it runs from 2025-09-01 to 2026-08-31, which gives
    // 2025-08-04 to 2026-10-26. The fixed dates in the tests below are these same windows.
    const int month = country == QLatin1String("AT") ? 9 : 8;
    const QDate first(firstYear, month, 1);
    const QDate last = first.addYears(1).addDays(-1);
    return {first.addDays(-28).toString(Qt::ISODate).toStdString(),
            last.addDays(56).toString(Qt::ISODate).toStdString()};
}

// Type and name must match on one and the same entry; a school holiday with the right name does
// not count as a public one. The name check runs only for entries of the wanted type.
bool hasEntry(const Json& answer, const char* type, const std::function<bool(const std::string&)>& name)
{
    return std::any_of(answer.begin(), answer.end(), [&](const Json& entry) {
        return entry["type"] == type && name(entry["name"].get<std::string>());
    });
}

// Walks the app's own region tables rather than a list kept here, so a region added to the app is
// requested from the server without a change to the loop.
TEST_F(HolidayRoutesTest, EveryRegionOfTheAppGetsItsSummerAndNationalHolidaysInGermanForBothYears)
{
    addAccount();
    const QString access = token();
    // Looked up with at(), which throws for an unknown key: a country added to RegionTables needs
    // its national holiday here as well.
    const std::map<QString, const char*> national = {{QStringLiteral("DE"), "Tag der Deutschen Einheit"},
                                                     {QStringLiteral("AT"), "Nationalfeiertag"},
                                                     {QStringLiteral("CH"), "Bundesfeiertag"}};
    // Counted so that empty region tables cannot let the test pass without a single request.
    int regions = 0;
    for (const RegionName& country : RegionTables::countries()) {
        for (const RegionName& region : RegionTables::regionsOf(country.code)) {
            ++regions;
            // The tables hold country and region code apart, while the route wants them joined, as
            // in DE-BY.
            const QString subdivision = country.code + u'-' + region.code;
            for (const int year : {2025, 2026}) {
                // Adds region and year to a failure message from this round, which would otherwise
                // not show which of the many requests it belongs to.
                SCOPED_TRACE(subdivision.toStdString() + ' ' + std::to_string(year));
                const auto [from, to] = windowOf(country.code, year);
                // The values are QStrings here while holidaysPath() takes C strings, so the path
                // is put together again. A change to the query's parameters has to be made in both
                // places.
                const HttpResult result =
                    call("GET",
                         QStringLiteral("/holidays?countryIsoCode=%1&subdivisionCode=%2&validFrom=%3&validTo=%4")
                             .arg(country.code, subdivision, QString::fromStdString(from), QString::fromStdString(to)),
                         access);
                // Ends the whole test on a bad status, since the checks below need a list of
                // holidays to look at.
                ASSERT_EQ(result.status, 200) << result.body.toStdString();
                const Json answer = result.json();
                // The data set has no summer holidays for Graubünden (only autumn and Christmas).
                if (subdivision != QLatin1String("CH-GR")) {
                    // rfind() with position 0 is a test for the beginning of the name, so that
                    // "Sommerferien (Volksschulen)" passes as well as "Sommerferien".
                    EXPECT_TRUE(hasEntry(answer, "school", [](const std::string& name) {
                        return name.rfind("Sommer", 0) == 0;
                    })) << answer.dump();
                }
                // The name has to match in full. For Austria's 2025 window the last day,
                // 2026-10-26, is itself a Nationalfeiertag, while the one of 2025 lies well inside
                // it.
                EXPECT_TRUE(hasEntry(answer, "public",
                                     [&](const std::string& name) { return name == national.at(country.code); }));
                // The name of New Year's Day differs within the data, so either spelling is
                // accepted.
                EXPECT_TRUE(hasEntry(answer, "public", [](const std::string& name) {
                    return name == "Neujahr" || name == "Neujahrstag";
                }));
                // An entry belongs in the answer when it overlaps the window, not only when it
                // lies inside it. With a window from 2025-07-04, a holiday from 2025-06-30 to
                // 2025-07-11 would be right. Dates written as year, month and day with leading
                // zeros sort as text in the order of time, so comparing strings is enough.
                for (const Json& entry : answer) {
                    EXPECT_LE(entry["start_date"].get<std::string>(), entry["end_date"].get<std::string>());
                    EXPECT_LE(entry["start_date"].get<std::string>(), to);
                    EXPECT_GE(entry["end_date"].get<std::string>(), from);
                }
                // Only school holidays are searched for French, Italian and English words; the
                // public ones are covered by the exact German names above.
                EXPECT_FALSE(hasEntry(answer, "school", [](const std::string& name) {
                    return name.find("Vacances") != std::string::npos || name.find("Vacanze") != std::string::npos
                           || name.find("Holiday") != std::string::npos;
                })) << "German names";
                // Equal start dates may follow each other, an earlier one may not. Starting at 1
                // keeps the index i - 1 valid and skips lists with fewer than two entries.
                for (std::size_t i = 1; i < answer.size(); ++i) {
                    EXPECT_LE(answer[i - 1]["start_date"].get<std::string>(),
                              answer[i]["start_date"].get<std::string>());
                }
            }
        }
    }
    // Germany, Austria and Switzerland in this order, 51 regions in all, which makes 102 requests
    // over the two years.
    EXPECT_EQ(regions, 16 + 9 + 26);
}

// Against the CSV files of the data set, three regions of each country.
TEST_F(HolidayRoutesTest, SpotChecksMatchTheDataSet)
{
    addAccount();
    const QString access = token();
    // Builds an entry with exactly the four fields the route returns. The comparisons below take
    // whole objects, so one more field in the answer would make them fail.
    const auto entry = [](const char* start, const char* end, const char* type, const char* name) {
        return Json({{"start_date", start}, {"end_date", end}, {"type", type}, {"name", name}});
    };
    const struct
    {
        const char* country;
        const char* subdivision;
        Json expected;
    } checks[] = {
        {"DE", "DE-BY", entry("2026-05-26", "2026-06-05", "school", "Pfingstferien")},
        {"DE", "DE-BY", entry("2026-01-06", "2026-01-06", "public", "Heilige Drei Könige")},
        {"DE", "DE-NW", entry("2026-06-04", "2026-06-04", "public", "Fronleichnam")},
        // The islands' own dates are an exception the data set marks; the mainland's hold.
        {"DE", "DE-SH", entry("2026-07-04", "2026-08-15", "school", "Sommerferien")},
        {"DE", "DE-MV", entry("2026-07-13", "2026-08-22", "school", "Sommerferien (Allgemeinbildende Schulen)")},
        {"AT", "AT-9", entry("2027-01-30", "2027-02-06", "school", "Semesterferien")},
        {"AT", "AT-7", entry("2026-07-11", "2026-09-13", "school", "Sommerferien")},
        {"AT", "AT-1", entry("2026-12-24", "2027-01-06", "school", "Weihnachtsferien")},
        // The same dates for every school type: one holiday, no part named.
        {"CH", "CH-ZH", entry("2026-04-20", "2026-05-02", "school", "Frühlingsferien")},
        {"CH", "CH-ZH", entry("2026-07-13", "2026-08-15", "school", "Sommerferien (Volksschulen)")},
        {"CH", "CH-TI", entry("2026-02-14", "2026-02-22", "school", "Sport")},
        {"CH", "CH-GE", entry("2026-02-23", "2026-02-27", "school", "Februarferien")},
        {"CH", "CH-GR", entry("2025-12-22", "2026-01-02", "school", "Weihnachtsferien (ohne Moesa)")},
    };
    for (const auto& check : checks) {
        // The first day of the expected holiday serves as both ends of the window. A window of one
        // day is valid and must still return the entry with its real end, for example 2026-06-05
        // for a request about 2026-05-26 alone.
        const std::string start = check.expected["start_date"].get<std::string>();
        const HttpResult result =
            call("GET", holidaysPath(check.country, check.subdivision, start.c_str(), start.c_str()), access);
        ASSERT_EQ(result.status, 200) << check.subdivision;
        const Json answer = result.json();
        // The day may bring other entries too; only the expected one has to be among them, equal
        // in dates, type and name.
        EXPECT_NE(std::find(answer.begin(), answer.end(), check.expected), answer.end())
            << check.subdivision << ": " << check.expected.dump() << " not in " << answer.dump();
    }
    // Bavaria's Pfingstferien, whole, and nothing of Austria's with them.
    const Json bavaria = call("GET", holidaysPath("DE", "DE-BY", "2026-05-27", "2026-06-03"), access).json();
    // The window lies inside the holiday on both sides, yet the entry comes back with its full
    // dates instead of being cut to the window. It ends on 06-03 because Fronleichnam on 06-04
    // would otherwise add a second entry to the list.
    EXPECT_EQ(bavaria, Json::array({entry("2026-05-26", "2026-06-05", "school", "Pfingstferien")}));
}

TEST_F(HolidayRoutesTest, BadQueriesUnknownSubdivisionsAndMissingTokensAreRefused)
{
    addAccount();
    const QString access = token();
    // One request per row, with the status and the detail it must be refused with.
    struct Case
    {
        const char* what;
        QString path;
        QString token;
        int status;
        const char* detail;
    };
    // A query that is incomplete, malformed or contradicts itself gets 400; one that is well
    // formed but names no known region gets 404. DE with AT-1 contradicts itself, while CH with
    // CH-BY fits together and merely names a region Switzerland lacks. The two 401 rows use a path
    // that is otherwise valid, so only the token can be the cause.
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
        {"a region of another country", holidaysPath("CH", "CH-BY", "2025-07-04", "2026-09-25"), access, 404,
         "unknown_subdivision"},
        {"a country alone", holidaysPath("DE", "DE-", "2025-07-04", "2026-09-25"), access, 400, "bad_query"},
    };
    // Failures here do not stop the loop, so one run reports each row that is off, named by its
    // label.
    for (const Case& c : cases) {
        const HttpResult result = call("GET", c.path, c.token);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(detailOf(result), c.detail) << c.what;
    }
    // The limit is on the difference between the two dates: 2025-01-01 to 2027-03-12 is 365 + 365
    // + 70 = 800 days and passes, one day later is the 801 refused above.
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-NI", "2025-01-01", "2027-03-12"), access).status, 200)
        << "800 days still answer";
}

TEST_F(HolidayRoutesTest, TheHarnessReplacesTheDataUntilTheResetAndFaultRulesApply)
{
    addAccount();
    QString access = token();
    // The reply counts the holidays over the keys, here one under DE and one under DE-BY; the
    // attribution is not one.
    const Json counts = server().adminOk("POST", QStringLiteral("/admin/holidays"), kBavaria);
    EXPECT_EQ(counts["holidays"], 2);
    const Json bavaria = call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).json();
    // The rows of the country and of the region come back as one list, sorted by start: 2025-10-03
    // before 2025-11-03.
    EXPECT_EQ(namesOf(bavaria), (std::vector<std::string>{"Tag der Deutschen Einheit", "Herbstferien"}));
    // A region the data has nothing for in the window: an empty list, not "no such region".
    const HttpResult lowerSaxony = call("GET", holidaysPath("DE", "DE-NI", "2025-07-04", "2026-09-25"), access);
    EXPECT_EQ(lowerSaxony.status, 200);
    // The set has no DE-NI key at all, yet the row for the whole country still reaches the region.
    EXPECT_EQ(namesOf(lowerSaxony.json()), std::vector<std::string>{"Tag der Deutschen Einheit"});
    const HttpResult vienna = call("GET", holidaysPath("AT", "AT-9", "2025-08-04", "2026-10-26"), access);
    EXPECT_EQ(vienna.status, 200);
    EXPECT_EQ(vienna.json(), Json::array());

    // Works on a copy, because kBavaria is shared with the other tests.
    Json reversed = kBavaria;
    // The end stays 2025-11-07, so the row is reversed by a single day.
    reversed["DE-BY"][0]["start_date"] = "2025-11-08";
    const HttpResult refused = server().admin("POST", QStringLiteral("/admin/holidays"), reversed);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(detailOf(refused), "bad_holidays");
    // The answer must equal the one from before the refused upload, which shows that the set is
    // checked before it takes the place of the old one.
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).json(), bavaria)
        << "a refused set changes nothing";

    // The rule names the bare path and still catches a request with a query. The same request was
    // answered properly just above, so the 500 comes from the rule.
    server().fault({{"path", "/holidays"}}, {{"respond", {{"status", 500}, {"body", {{"detail", "kaputt"}}}}}});
    EXPECT_EQ(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).status, 500);

    // Has to undo both the fault rule and the replaced data, or the last request would get 500 or
    // the two entries of kBavaria. Account and token are made anew, so that request does not
    // depend on either outliving the reset.
    server().adminOk("POST", QStringLiteral("/admin/reset"));
    addAccount();
    access = token();
    // Pfingstferien does not occur in kBavaria, so finding it shows that the shipped data is back.
    EXPECT_TRUE(contains(namesOf(call("GET", holidaysPath("DE", "DE-BY", "2025-07-04", "2026-09-25"), access).json()),
                         "Pfingstferien"))
        << "the shipped data set again";
}

// The operator's import, run as the program itself: a bad row is named with its line and keeps
// the data as it was; a good file is what the next start hands out.
class HolidayImportTest : public ::testing::Test
{
protected:
    // Writes the content to a file of its own and imports that. The temporary folder goes away on
    // return, which is fine because importPath() waits for the process first.
    static int import(const QString& dataDir, const QByteArray& content, QString* errors = nullptr)
    {
        QTemporaryDir source;
        QFile file(QDir(source.path()).filePath(QStringLiteral("ferien.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; without it the other process could read an empty or
        // partial file.
        file.close();
        return importPath(dataDir, file.fileName(), errors);
    }
    // Takes the path of a JSON file or of a folder in the data set's layout, and returns the exit
    // code of the command.
    static int importPath(const QString& dataDir, const QString& path, QString* errors = nullptr)
    {
        QProcess process;
        // SORVANTIK_SERVER_BINARY must be a string literal from the build, since QStringLiteral
        // works on nothing else.
        process.start(QStringLiteral(SORVANTIK_SERVER_BINARY),
                      {QStringLiteral("import-holidays"), path, QStringLiteral("--data-dir"), dataDir});
        // Exit code and error text are complete only once the process has ended, so the wait comes
        // before both.
        EXPECT_TRUE(process.waitForFinished(20000));
        if (errors != nullptr) {
            *errors = QString::fromUtf8(process.readAllStandardError());
        }
        return process.exitCode();
    }
    // A folder in the data set's layout with one school holiday file.
    static void writeDataSet(const QString& folder, const QByteArray& schoolRows)
    {
        // The lambda returns nothing because ASSERT_TRUE needs a void function; a failed assertion
        // leaves only the lambda, not the test.
        const auto write = [&](const QString& relative, const QByteArray& content) {
            const QString path = QDir(folder).filePath(relative);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            // Truncate matters when a test writes the same folder twice: no rest of the longer
            // text stays behind.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        };
        // Describes one region. The school rows call it HH, and the import has to file them under
        // DE-HH.
        write(QStringLiteral("de/subdivisions.csv"), "Country;Code;IsoCode;ShortName;Category;Name;OfficialLanguages\n"
                                                     "DE;DE-HH;DE-HH;HH;DE Bundesland;DE Hamburg;DE\n");
        write(QStringLiteral("de/holidays/holidays.school.hh.csv"),
              "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n" + schoolRows);
    }

    // Each test gets its own fixture object and with it an empty data folder that is deleted
    // afterwards.
    QTemporaryDir data;
};

TEST_F(HolidayImportTest, ABadRowIsRefusedWithItsLineAndAGoodFileServesFromTheNextStart)
{
    // The stored file is later compared with exactly these bytes, so a JSON import has to keep the
    // text as it is, indentation included.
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
    // The rows share one data folder, so each refused import is tried against the good set stored
    // at the start, and damage done by one would show at once.
    for (const auto& c : bad) {
        QString errors;
        EXPECT_EQ(import(data.path(), c.text, &errors), 1) << c.what;
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << c.what << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("Nichts übernommen"))) << c.what;
        QFile kept(stored);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), good) << c.what << ": the stored set stays";
    }

    // Started only now, because what is tested is the set a server picks up from its data folder
    // when it starts.
    sorvantik::test::AccountServer restarted({QStringLiteral("--data-dir"), data.path()});
    restarted.adminOk(
        "POST", QStringLiteral("/admin/accounts"),
        {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}});
    // The values are percent-encoded because in a form body a plus sign stands for a space, which
    // would change a key that contains one.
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
    // The shipped set has more holidays than this for Lower Saxony, so a single name means that
    // the imported data was not merged into it.
    EXPECT_EQ(namesOf(get("DE", "DE-NI").json()), std::vector<std::string>{"Tag der Deutschen Einheit"})
        << "the import replaces the shipped data set";
}

TEST_F(HolidayImportTest, TheDataSetsFolderIsTakenWholeOrNotAtAll)
{
    const QByteArray good = QByteArray::fromStdString(kBavaria.dump(2));
    ASSERT_EQ(import(data.path(), good), 0);
    const QString stored = QDir(data.path()).filePath(QStringLiteral("holidays.json"));
    const QTemporaryDir folder;
    // The first row is valid and the second ends a day before it starts. The import must not take
    // the first one alone.
    writeDataSet(folder.path(), "1;DE;2025-10-20;2025-10-31;School;Regional;DE Herbstferien,EN Autumn;HH\n"
                                "2;DE;2025-12-19;2025-12-18;School;Regional;DE Weihnachtsferien;HH\n");
    QString errors;
    EXPECT_EQ(importPath(data.path(), folder.path(), &errors), 1);
    // For a folder the message also names the file, relative to the folder, since line numbers
    // alone would not tell several files apart.
    EXPECT_TRUE(errors.contains(QStringLiteral("de/holidays/holidays.school.hh.csv, Zeile 3: StartDate liegt nach "
                                               "EndDate")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Nichts übernommen")));
    QFile kept(stored);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), good) << "the stored set stays";
    // An empty folder has nothing of the expected layout and is refused as such, instead of being
    // stored as a set without holidays.
    const QTemporaryDir notADataSet;
    EXPECT_EQ(importPath(data.path(), notADataSet.path(), &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("kein OpenHolidays-Datenbestand"))) << errors.toStdString();

    // Same two rows, but the second now has no EndDate, which makes it a holiday of one day.
    writeDataSet(folder.path(), "1;DE;2025-10-20;2025-10-31;School;Regional;DE Herbstferien,EN Autumn;HH\n"
                                "2;DE;2025-12-19;;School;Regional;DE Weihnachtsferien;HH\n");
    ASSERT_EQ(importPath(data.path(), folder.path(), &errors), 0) << errors.toStdString();
    QFile converted(stored);
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const Json json = Json::parse(converted.readAll().toStdString());
    EXPECT_NE(json["attribution"].get<std::string>().find("ODbL"), std::string::npos) << "the credit travels along";
    // Shows the conversion row by row: the type becomes lower case, only the German name is kept
    // and loses its language prefix, and the missing end becomes the start, 2025-12-19.
    EXPECT_EQ(
        json["DE-HH"],
        Json::array(
            {{{"start_date", "2025-10-20"}, {"end_date", "2025-10-31"}, {"type", "school"}, {"name", "Herbstferien"}},
             {{"start_date", "2025-12-19"},
              {"end_date", "2025-12-19"},
              {"type", "school"},
              {"name", "Weihnachtsferien"}}}));
}

}  // namespace
}  // namespace sorvantik::server::test
