/*
 * Checks how a school year's holidays are downloaded, mapped and cached, and which outcome callers
 * see when that goes wrong. The first fixture drives the real controller, client and repository
 * over an encrypted test database, with a scripted transport in place of the network; tests set
 * the answer, sync, then compare recorded requests with cached names. The second fixture inherits
 * all that but swaps in a client signed in to a test account server, and reads that server's
 * request log. A controller is built around a repository for the region stored at that moment, so
 * tests that switch region usually build a new one.
 */
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/providers/holidays/holiday_coverage.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/providers/holidays/holiday_sync_controller.h"
#include "packages/holidays/holiday_commands.h"
#include "packages/holidays/holiday_sync_exception.h"
#include "tests/support/account_client.h"
#include "tests/support/fake_sign_in_port.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString y2526 = QStringLiteral("25/26");

// The account server's holiday answers as a script: each request is recorded and answered after
// a short wait (so calls can overlap) with the answer the test set, or fails as the test set.
class ScriptedHolidayTransport final : public ApiTransport
{
public:
    // Filled before the wait in send, so a request counts here even if it then fails or the
    // session ends before its answer.
    std::vector<ApiRequest> requests;
    ApiResponse answer{200, {}, QByteArrayLiteral("[]")};
    // Meant to throw, which makes send fail instead of answering. If it returns normally, the
    // answer still goes out.
    std::function<void()> failure;
    // Runs after the request is recorded and before the answer is handed over, while the caller is
    // still suspended. A test uses it to change state in the middle of a download.
    std::function<void()> whileWaiting;

    // The deadline parameter is left unnamed because it plays no part here: a timeout is simulated
    // by a failure that throws TimeoutException, not by waiting. Taking the request by value keeps
    // it valid across the suspension.
    QCoro::Task<ApiResponse> send(ApiRequest request, std::chrono::milliseconds) override
    {
        requests.push_back(request);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (whileWaiting) {
            whileWaiting();
        }
        if (failure) {
            failure();
        }
        // A copy: co_return of a non-const lvalue moves from it under QCoro, which would empty the
        // script for the next request.
        ApiResponse reply = answer;
        co_return reply;
    }

    // Needs at least one recorded request, since back() on an empty vector is undefined behaviour.
    QUrlQuery lastQuery() const { return QUrlQuery(requests.back().url); }
};

// Supplies the German default year bounds and no stored ones, so the download windows expected
// below do not depend on any database row.
class FixedBounds final : public ISchoolYearBoundsQueries
{
public:
    QCoro::Task<SchoolYearConfigSet> readConfigSet() override { co_return SchoolYearConfigSet::forCountry("DE"); }
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override { co_return {}; }
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        // With no co_ keyword in its body this is a plain function, so it throws at the call
        // itself and not when the task is awaited. A test that strays into it fails at once.
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
};

QByteArray entries(const char* json)
{
    return QByteArray(json);
}

// The download over a real database and the real client with a scripted transport.
class HolidaySyncTest : public test::EncryptedDatabaseTest
{
protected:
    // The base SetUp has to come first because it provides the db and encryption used here. The
    // token is saved before any request is made, and it is the one the tests look for in the
    // Authorization header and in the sign-in port's reports.
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>());
        test::waitFor(storage->saveAuthToken(QStringLiteral("token-1")));
        client = std::make_shared<ApiClient>(storage, port, transport, QUrl(QStringLiteral("http://127.0.0.1:9")));
        settings = std::make_shared<SettingsRepositoryImpl>(db, encryption);
        controller = makeController();
    }

    // Reads the stored region through repository(), so call it again after setRegion or after
    // replacing client; an existing controller keeps the objects it was given. The day is passed
    // as a function reading the fixture's field, so a later change of today would be seen without
    // a rebuild.
    std::shared_ptr<HolidaySyncController> makeController()
    {
        return std::make_shared<HolidaySyncController>(HolidaySyncController::Deps{
            repository(), std::make_shared<HolidayRemoteDataSource>(std::make_shared<HolidayApi>(client)),
            std::make_shared<FixedBounds>(), settings, life, [this] { return today; }});
    }
    // Builds a new repository on each call, for the region in the settings right now. Names read
    // through it therefore come from the database and not from something a controller's own
    // repository remembers.
    std::shared_ptr<HolidayRepositoryImpl> repository()
    {
        const RegionSelection region = RegionSelection::fromSettings(test::waitFor(settings->getSettings()));
        return std::make_shared<HolidayRepositoryImpl>(db, encryption, region.country, region.region);
    }
    void setRegion(const char* country, const char* region)
    {
        test::waitFor(settings->setRegion(QString::fromLatin1(country), QString::fromLatin1(region)));
    }
    QStringList cachedNames(const QString& label = y2526)
    {
        QStringList names;
        for (const HolidayEntity& holiday : test::waitFor(repository()->getHolidays(label))) {
            names.append(holiday.name);
        }
        return names;
    }

    std::shared_ptr<test::FakeSignInPort> port = std::make_shared<test::FakeSignInPort>();
    std::shared_ptr<ScriptedHolidayTransport> transport = std::make_shared<ScriptedHolidayTransport>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<SettingsRepositoryImpl> settings;
    // Shared with every controller makeController builds, so after end() a newly built controller
    // belongs to an ended session too.
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    // Lies in 25/26, which makes 25/26 the current year and 26/27 the next one wherever upcoming
    // years are downloaded.
    CalendarDay today = CalendarDay::of(2025, 10, 1);
    // Declared last so that it is destroyed first: its day function reads today through the
    // fixture.
    std::shared_ptr<HolidaySyncController> controller;
};

TEST_F(HolidaySyncTest, AYearIsAskedForWithItsWindowAndRegionAndCachedAsMapped)
{
    setRegion("DE", "BY");
    controller = makeController();
    // One ordinary row, one with an empty name, one of a type that is not known and one that ends
    // four days before it starts. The sync still counts as ok with two rows dropped, and the empty
    // name is cached as "Freier Tag".
    transport->answer.body = entries(R"([
        {"start_date": "2025-10-27", "end_date": "2025-10-31", "type": "school", "name": "Herbstferien"},
        {"start_date": "2025-10-03", "end_date": "2025-10-03", "type": "public", "name": ""},
        {"start_date": "2025-11-05", "end_date": "2025-11-05", "type": "optional", "name": "Brauchtum"},
        {"start_date": "2026-02-20", "end_date": "2026-02-16", "type": "school", "name": "Verkehrt"}])");

    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::ok);

    ASSERT_EQ(transport->requests.size(), 1u);
    // A reference into the transport's vector, valid only until another request is appended. No
    // further sync may run while it is in use.
    const ApiRequest& request = transport->requests.front();
    EXPECT_EQ(request.url.path(), QStringLiteral("/holidays"));
    EXPECT_TRUE(
        request.headers.contains(qMakePair(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer token-1"))));
    const QUrlQuery query = transport->lastQuery();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("countryIsoCode")), QStringLiteral("DE"));
    // Country and region from the settings are joined: "DE" and "BY" become "DE-BY".
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subdivisionCode")), QStringLiteral("DE-BY"));
    // The window is wider than the school year itself: for 25/26 it opens on 4 July 2025 and
    // closes on 25 September 2026.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("validFrom")), QStringLiteral("2025-07-04"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("validTo")), QStringLiteral("2026-09-25"));
    // The unknown type and the reversed span are left out; they would break every read of the year.
    EXPECT_EQ(cachedNames(), (QStringList{QStringLiteral("Freier Tag"), QStringLiteral("Herbstferien")}));
}

TEST_F(HolidaySyncTest, OverlappingDownloadsOfOneYearShareOneRequestAndALaterOneAsksAgain)
{
    // Both calls are made before either is waited for. QCoro tasks start running when called, and
    // the scripted answer takes 20 ms, so the second call finds the first still under way and
    // joins it.
    auto first = controller->syncHolidays(y2526);
    auto second = controller->syncHolidays(y2526);
    EXPECT_EQ(test::waitFor(std::move(first)), HolidaySyncOutcome::ok);
    EXPECT_EQ(test::waitFor(std::move(second)), HolidaySyncOutcome::ok);
    EXPECT_EQ(transport->requests.size(), 1u);
    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::ok);
    EXPECT_EQ(transport->requests.size(), 2u);
    // "2025" is not a label of the form "25/26", so it is turned down before anything is sent and
    // the request count stays at 2.
    EXPECT_EQ(test::waitFor(controller->syncHolidays(QStringLiteral("2025"))), HolidaySyncOutcome::invalidYear);
    EXPECT_EQ(transport->requests.size(), 2u);
}

TEST_F(HolidaySyncTest, FailedDownloadsGiveTheirOutcomeAndKeepTheCache)
{
    transport->answer.body = entries(
        R"([{"start_date": "2025-10-27", "end_date": "2025-10-31", "type": "school", "name": "Herbstferien"}])");
    // Puts one holiday in the cache first; without it, the check after each failure could not tell
    // a kept cache from one that was empty all along.
    ASSERT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::ok);

    struct Case
    {
        const char* what;
        int status;
        const char* body;
        std::function<void()> failure;
        HolidaySyncOutcome outcome;
    };
    // An answer with status 200 still ends as networkError when its content cannot be used. An
    // unreadable date spoils the whole answer, unlike the unknown type or reversed span in the
    // mapping test, which cost just their own row. In the two throwing cases status and body are
    // never delivered.
    const Case cases[] = {
        {"500", 500, "[]", {}, HolidaySyncOutcome::serviceUnavailable},
        {"no such region", 404, R"({"detail": "unknown_subdivision"})", {}, HolidaySyncOutcome::unknownRegion},
        {"403", 403, "", {}, HolidaySyncOutcome::unauthorized},
        {"an object", 200, R"({"holidays": []})", {}, HolidaySyncOutcome::networkError},
        {"a list of numbers", 200, "[1, 2]", {}, HolidaySyncOutcome::networkError},
        {"a day that is no day",
         200,
         R"([{"start_date": "27.10.2025", "end_date": "2025-10-31", "type": "school"}])",
         {},
         HolidaySyncOutcome::networkError},
        {"too deep", 200, "[[[[[[[[]]]]]]]]", {}, HolidaySyncOutcome::networkError},
        {"a dropped connection", 200, "[]", [] { throw HttpClientException(QStringLiteral("Verbindung getrennt")); },
         HolidaySyncOutcome::networkError},
        {"a hang", 200, "[]", [] { throw TimeoutException(QStringLiteral("Zeitüberschreitung")); },
         HolidaySyncOutcome::networkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport->answer = ApiResponse{c.status, {}, QByteArray(c.body)};
        // Assigned in every round, also when empty, so that a throwing case does not carry over
        // into the next one.
        transport->failure = c.failure;
        EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), c.outcome);
        EXPECT_EQ(cachedNames(), QStringList{QStringLiteral("Herbstferien")});
    }
    // The refused token reached the session teardown.
    ASSERT_EQ(port->reports.size(), 1u);
    EXPECT_EQ(port->reports.front().token, QStringLiteral("token-1"));
}

TEST_F(HolidaySyncTest, ASessionEndedDuringTheDownloadWritesNothing)
{
    transport->answer.body = entries(
        R"([{"start_date": "2025-10-27", "end_date": "2025-10-31", "type": "school", "name": "Herbstferien"}])");
    // The answer is a good one and would be cached, so nothing but the session ending in
    // mid-download can keep the table empty.
    transport->whileWaiting = [this] { life->end(); };
    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::sessionEnded);
    // Counts the table's rows directly, which covers all years and regions, where cachedNames
    // would look at just one of each.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holiday_cache_entries")), 0);
    // Once ended, nothing more is asked.
    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::sessionEnded);
    EXPECT_FALSE(test::waitFor(controller->ensureHolidaysFor(y2526)));
    EXPECT_EQ(transport->requests.size(), 1u);
}

TEST_F(HolidaySyncTest, EnsuringDownloadsOnlyYearsWithoutCache)
{
    transport->answer.body = entries(
        R"([{"start_date": "2025-10-27", "end_date": "2025-10-31", "type": "school", "name": "Herbstferien"}])");
    // Counts calls of the callback that announces a download. The first ensure finds no cache,
    // calls it and returns true; the second finds 25/26 cached, returns false and leaves the count
    // at 1.
    int started = 0;
    EXPECT_TRUE(test::waitFor(controller->ensureHolidaysFor(y2526, [&] { ++started; })));
    EXPECT_FALSE(test::waitFor(controller->ensureHolidaysFor(y2526, [&] { ++started; })));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(transport->requests.size(), 1u);

    // Current and next year: 25/26 is cached, so only 26/27 is asked for.
    test::waitFor(controller->ensureUpcomingHolidays());
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_EQ(transport->lastQuery().queryItemValue(QStringLiteral("validFrom")), QStringLiteral("2026-07-04"));
}

TEST_F(HolidaySyncTest, CommandsMapOutcomesAndGuardOnlyTheRepositoryWrites)
{
    auto repo = repository();
    HolidayCommands commands(std::make_shared<HolidayService>(repo, repo), controller);

    transport->answer = ApiResponse{403, {}, {}};
    const WriteOutcome<> refused = test::waitFor(commands.syncHolidays(y2526));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(refused));
    // The failure carries the original exception, and rethrow() brings it back with its type. Any
    // other type would pass this catch and fail the test.
    try {
        std::get<WriteFailure>(refused).rethrow();
    } catch (const HolidaySyncException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("HolidaySyncException(HolidaySyncOutcome.unauthorized)"));
    }

    transport->answer = ApiResponse{200, {}, QByteArrayLiteral("[]")};
    // Overlapping syncs both succeed here, because the controller lets them share a download. The
    // overlapping adds further down are treated differently: the second is refused as busy.
    auto firstSync = commands.syncHolidays(y2526);
    auto secondSync = commands.syncHolidays(y2526);
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(firstSync))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(secondSync))));

    const DaySpan day(CalendarDay::of(2025, 11, 20), CalendarDay::of(2025, 11, 20));
    // An open transaction keeps the first add's insert waiting on the worker, so the second is asked
    // for while the first has not finished (an idle worker hands a quick insert back at once).
    bool started = false;
    bool release = false;
    // The lambda holds started and release by reference, so this task must be finished before they
    // go out of scope. Sleeping between checks gives the thread back while the transaction stays
    // open.
    auto ahead = db->transaction([&](DbScope&) -> QCoro::Task<void> {
        started = true;
        while (!release) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
    });
    // The transaction has to be running before the first add is made, or the add could get in
    // ahead of it and finish early.
    EXPECT_TRUE(test::waitUntil([&] { return started; }));
    auto firstAdd = commands.addHoliday(QStringLiteral("A"), day, y2526);
    auto secondAdd = commands.addHoliday(QStringLiteral("B"), day, y2526);
    // Set only after both adds have been called, and before waiting for anything: waiting for the
    // transaction first would never end.
    release = true;
    test::waitFor(std::move(ahead));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(firstAdd))));
    // The second add is turned away, not queued behind the first, so the caller has to try again.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(secondAdd))));

    const WriteOutcome<bool> ensured = test::waitFor(commands.ensureHolidaysFor(QStringLiteral("26/27"), {}));
    ASSERT_TRUE(isWriteOk(ensured));
    // A download ran and ended well: an empty answer is a good answer.
    EXPECT_TRUE(std::get<WriteOk<bool>>(ensured).value);

    // A hidden holiday the answer no longer holds must be removed, which read-only mode refuses.
    const HolidayEntity hidden{QString(),
                               QStringLiteral("Weihnachtsferien"),
                               DaySpan(CalendarDay::of(2025, 12, 22), CalendarDay::of(2026, 1, 5)),
                               y2526,
                               HolidaySource::backend,
                               HolidayType::school,
                               Instant::epoch()};
    test::waitFor(repo->suppress(hidden));
    // Comes after suppress, which is itself a write and needs the database writable. The scripted
    // answer is still the empty list, so the sync gets as far as removing the hidden holiday and
    // is refused there.
    test::waitFor(db->setReadonly(true));
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(commands.syncHolidays(y2526))));
}

TEST_F(HolidaySyncTest, CoverageDownloadsCurrentNextAndViewedYearsOncePerRegion)
{
    transport->answer.body = entries(
        R"([{"start_date": "2025-10-27", "end_date": "2025-10-31", "type": "school", "name": "Herbstferien"}])");
    std::shared_ptr<IHolidaySync> sync = controller;
    HolidayCoverage coverage([&] { return sync; }, std::make_shared<FixedBounds>(), [this] { return today; });
    // Boils each request down to the year its window opens in and the region, so a window from
    // 2025-07-04 for Lower Saxony reads "2025 DE-NI" and stands for 25/26.
    const auto froms = [this] {
        QStringList days;
        for (const ApiRequest& request : transport->requests) {
            days.append(QUrlQuery(request.url).queryItemValue(QStringLiteral("validFrom")).left(4) + u' '
                        + QUrlQuery(request.url).queryItemValue(QStringLiteral("subdivisionCode")));
        }
        return days;
    };
    const RegionSelection lowerSaxony{QStringLiteral("DE"), QStringLiteral("NI"), QStringLiteral("DE")};

    test::waitFor(coverage.onPair(std::nullopt));
    EXPECT_TRUE(transport->requests.empty());
    // The viewed year is also the current one, so two downloads cover all three roles.
    test::waitFor(coverage.onPair(HolidayCoveragePair{lowerSaxony, y2526}));
    EXPECT_EQ(froms(), (QStringList{QStringLiteral("2025 DE-NI"), QStringLiteral("2026 DE-NI")}));

    // Last year's view downloads that year once.
    test::waitFor(coverage.onPair(HolidayCoveragePair{lowerSaxony, QStringLiteral("24/25")}));
    test::waitFor(coverage.onPair(HolidayCoveragePair{lowerSaxony, y2526}));
    test::waitFor(coverage.onPair(HolidayCoveragePair{lowerSaxony, QStringLiteral("24/25")}));
    // Three in total: 25/26, 26/27 and 24/25. Returning to a year already viewed adds none.
    EXPECT_EQ(transport->requests.size(), 3u);

    // A new region downloads its three years; going back finds the old ones cached.
    setRegion("DE", "BW");
    // The settings and the pair are switched together so that both name the same region. The
    // controller is not rebuilt, and its requests are still expected to carry the new region.
    const RegionSelection badenWuerttemberg{QStringLiteral("DE"), QStringLiteral("BW"), QStringLiteral("DE")};
    test::waitFor(coverage.onPair(HolidayCoveragePair{badenWuerttemberg, QStringLiteral("24/25")}));
    // Skips the three requests for Lower Saxony. What remains shows the order: current year, next
    // year, then the viewed one.
    EXPECT_EQ(froms().mid(3),
              (QStringList{QStringLiteral("2025 DE-BW"), QStringLiteral("2026 DE-BW"), QStringLiteral("2024 DE-BW")}));
    setRegion("DE", "NI");
    test::waitFor(coverage.onPair(HolidayCoveragePair{lowerSaxony, QStringLiteral("24/25")}));
    EXPECT_EQ(transport->requests.size(), 6u);
}

// The download against the account server itself, judged from the server's request log.
class HolidayDownloadTest : public HolidaySyncTest
{
public:
    // One server is shared by the whole suite, so whatever a test leaves on it has to be cleared
    // by the reset in SetUp.
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override
    {
        // The base SetUp creates the database and settings, but also a controller on the scripted
        // transport. Once client has been replaced by the signed-in one, the controller must be
        // rebuilt, or the tests would keep talking to the script.
        HolidaySyncTest::SetUp();
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        account = std::make_unique<test::AccountClient>(server());
        account->addAccount(test::kTeacherEmail, test::kTeacherPassword);
        account->signIn(test::kTeacherEmail, test::kTeacherPassword);
        client = account->client;
        controller = makeController();
    }
    void TearDown() override
    {
        // Lets go of requests the server is still holding because of a fault, so that none is left
        // over for the next test on the shared server.
        server().adminOk("POST", QStringLiteral("/admin/faults/release"));
        HolidaySyncTest::TearDown();
    }

    static test::AccountServer& server() { return *s_server; }
    // GET /holidays as the server logged them.
    static std::vector<Json> holidayRequests()
    {
        std::vector<Json> found;
        for (const Json& entry : server().adminOk("GET", QStringLiteral("/admin/requests?since=0"))) {
            if (entry["path"] == "/holidays") {
                found.push_back(entry);
            }
        }
        return found;
    }
    static void fault(const Json& action)
    {
        // Clears the previous fault first. Faults set here never run out, so an old one would
        // otherwise stay in force beside the new one.
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        // Always: the HTTP stack sends a request again once when its connection closes unanswered.
        server().fault({{"path", "/holidays"}, {"times", -1}}, action);
    }
    QStringList sortedCachedNames()
    {
        QStringList names = cachedNames();
        names.sort();
        return names;
    }

    std::unique_ptr<test::AccountClient> account;

private:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

// Holidays keyed by country and by subdivision; a request for DE-BY is expected to return both
// groups, three in all. The arrays are spelled out because nlohmann/json guesses from the shape of
// a brace list whether it is an object or an array.
const nlohmann::ordered_json kBavaria = {
    {"attribution", "Testdaten, ODbL 1.0"},
    {"DE", nlohmann::ordered_json::array({{{"start_date", "2025-10-03"},
                                           {"end_date", "2025-10-03"},
                                           {"type", "public"},
                                           {"name", "Tag der Deutschen Einheit"}}})},
    {"DE-BY",
     nlohmann::ordered_json::array(
         {{{"start_date", "2025-10-27"}, {"end_date", "2025-10-31"}, {"type", "school"}, {"name", "Herbstferien"}},
          {{"start_date", "2025-08-01"}, {"end_date", "2025-09-15"}, {"type", "school"}, {"name", "Sommerferien"}}})},
};

TEST_F(HolidayDownloadTest, OverlappingSyncsShareOneRequestForTheYearsWindowAndRegion)
{
    // Without a region row the default, Lower Saxony, comes from the server's own data set.
    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::ok);
    EXPECT_TRUE(cachedNames().contains(QStringLiteral("Sommerferien")));
    EXPECT_TRUE(cachedNames().contains(QStringLiteral("Reformationstag")));

    server().adminOk("POST", QStringLiteral("/admin/holidays"), kBavaria);
    // Empties the log so that the Lower Saxony download above is not counted among the Bavarian
    // requests.
    server().adminOk("DELETE", QStringLiteral("/admin/requests"));
    setRegion("DE", "BY");
    controller = makeController();
    auto first = controller->syncHolidays(y2526);
    auto second = controller->syncHolidays(y2526);
    EXPECT_EQ(test::waitFor(std::move(first)), HolidaySyncOutcome::ok);
    EXPECT_EQ(test::waitFor(std::move(second)), HolidaySyncOutcome::ok);

    const std::vector<Json> requests = holidayRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["status"], 200);
    EXPECT_TRUE(requests[0]["session"].is_string()) << "sent with the bearer token";
    const QUrlQuery query(QString::fromStdString(requests[0]["query"].get<std::string>()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("countryIsoCode")), QStringLiteral("DE"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subdivisionCode")), QStringLiteral("DE-BY"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("validFrom")), QStringLiteral("2025-07-04"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("validTo")), QStringLiteral("2026-09-25"));
    // The complete list is compared, so "Reformationstag" from the first sync must not show up
    // under Bavaria.
    EXPECT_EQ(sortedCachedNames(), (QStringList{QStringLiteral("Herbstferien"), QStringLiteral("Sommerferien"),
                                                QStringLiteral("Tag der Deutschen Einheit")}));
}

TEST_F(HolidayDownloadTest, FailedDownloadsGiveTheirOutcomeAndKeepTheCache)
{
    server().adminOk("POST", QStringLiteral("/admin/holidays"), kBavaria);
    setRegion("DE", "BY");
    controller = makeController();
    ASSERT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::ok);
    const QStringList cached = sortedCachedNames();

    struct Case
    {
        const char* what;
        Json action;
        HolidaySyncOutcome outcome;
        int logged;  // the status the server's log shows, -1: not looked at
    };
    // The server logs status 0 for a connection it closed without answering.
    const Case cases[] = {
        {"500",
         {{"respond", {{"status", 500}, {"body", {{"detail", "internal_error"}}}}}},
         HolidaySyncOutcome::serviceUnavailable,
         500},
        {"not a list",
         {{"respond", {{"status", 200}, {"body", {{"holidays", Json::array()}}}}}},
         HolidaySyncOutcome::networkError,
         200},
        {"a dropped connection", {{"drop", true}}, HolidaySyncOutcome::networkError, 0},
        {"a hang past the deadline", {{"hang", true}}, HolidaySyncOutcome::networkError, -1},
        {"403",
         {{"respond", {{"status", 403}, {"body", {{"detail", "account_disabled"}}}}}},
         HolidaySyncOutcome::unauthorized,
         403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fault(c.action);
        EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), c.outcome);
        EXPECT_EQ(sortedCachedNames(), cached);
        if (c.logged >= 0) {
            // Looks at the newest entry, since a dropped request may be sent twice and the log
            // also holds those of earlier cases.
            EXPECT_EQ(holidayRequests().back()["status"], c.logged);
        }
        server().adminOk("POST", QStringLiteral("/admin/faults/release"));
    }
    // Only the refused token raised the session's alarm.
    ASSERT_EQ(account->port->reports.size(), 1u);
    EXPECT_EQ(account->port->reports.front().code, AuthFailureCode::tokenInvalid);
}

TEST_F(HolidayDownloadTest, ASessionEndedWhileTheServerAnswersWritesNothing)
{
    fault({{"delay_ms", 800}});
    // Fires while the server is still holding back its answer: the session ends after about 200
    // ms, the answer is due after 800 ms. The timer runs in the event loop that waitFor keeps
    // going, so it has to be set before the sync is waited for.
    QTimer::singleShot(200, [this] { life->end(); });
    EXPECT_EQ(test::waitFor(controller->syncHolidays(y2526)), HolidaySyncOutcome::sessionEnded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holiday_cache_entries")), 0);
    // The request did reach the server.
    EXPECT_TRUE(test::waitUntil([] { return holidayRequests().size() == 1; }));
}

}  // namespace
}  // namespace sorvantik
