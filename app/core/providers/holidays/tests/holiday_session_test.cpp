#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "packages/holidays/holiday_commands.h"
#include "packages/holidays/holiday_sync_exception.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/account_client.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

// Bavaria and Baden-Württemberg with one autumn break each from 2022 to 2027, and the national
// holiday of each year, so every school year of the tests has something to cache.
Json twoRegions()
{
    Json data = {{"attribution", "Testdaten, ODbL 1.0"}};
    for (const char* key : {"DE", "DE-BY", "DE-BW"}) {
        data[key] = Json::array();
    }
    for (int year = 2022; year <= 2027; ++year) {
        const std::string y = std::to_string(year);
        data["DE"].push_back(
            {{"start_date", y + "-10-03"}, {"end_date", y + "-10-03"}, {"type", "public"}, {"name", "Einheit " + y}});
        data["DE-BY"].push_back({{"start_date", y + "-10-27"},
                                 {"end_date", y + "-10-31"},
                                 {"type", "school"},
                                 {"name", "Herbstferien BY " + y}});
        data["DE-BW"].push_back({{"start_date", y + "-10-26"},
                                 {"end_date", y + "-10-30"},
                                 {"type", "school"},
                                 {"name", "Herbstferien BW " + y}});
    }
    return data;
}

// A session container with the composition root's bindings over the real database and key and
// the account server on an ephemeral port (signed in); the clock is stepped by the test and
// stands at first on 1 October 2025 (school year 25/26).
class HolidaySessionTest : public test::EncryptedDatabaseTest
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        server().adminOk("POST", QStringLiteral("/admin/holidays"), twoRegions());
        account = std::make_unique<test::AccountClient>(server());
        account->addAccount(test::kTeacherEmail, test::kTeacherPassword);
        account->signIn(test::kTeacherEmail, test::kTeacherPassword);
        server().adminOk("DELETE", QStringLiteral("/admin/requests"));
        clock->setLocal(QDateTime(QDate(2025, 10, 1), QTime(10, 0)));
    }
    void TearDown() override
    {
        keep.clear();
        session.reset();
        server().adminOk("POST", QStringLiteral("/admin/faults/release"));
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        EncryptedDatabaseTest::TearDown();
    }

    void openSession(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            sessionLifeProvider.overrideWithValue(life),
            apiClientProvider.overrideWithValue(account->client),
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        };
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        session = std::make_unique<Container>(std::move(overrides));
    }
    // Listens as the boot chain does.
    void startWatcher()
    {
        keep.push_back(
            session->listen(holidayCoverageWatcherProvider, [](const std::monostate*, const std::monostate&) {}));
    }

    static test::AccountServer& server() { return *s_server; }
    // "<first year of the window> <subdivision>" of every GET /holidays the server logged, once
    // `count` have arrived and nothing more came for a moment (half a second when none is awaited).
    static QStringList holidayRequests(qsizetype count)
    {
        const auto read = [] {
            QStringList found;
            for (const Json& entry : server().adminOk("GET", QStringLiteral("/admin/requests?since=0"))) {
                if (entry["path"] == "/holidays") {
                    const QUrlQuery query(QString::fromStdString(entry["query"].get<std::string>()));
                    found.append(query.queryItemValue(QStringLiteral("validFrom")).left(4) + u' '
                                 + query.queryItemValue(QStringLiteral("subdivisionCode")));
                }
            }
            return found;
        };
        if (count > 0) {
            test::waitUntil([&] { return read().size() >= count; });
        }
        test::waitUntil([] { return false; }, count > 0 ? 300 : 500);
        return read();
    }
    static void fault(const Json& action)
    {
        // Always: the HTTP stack sends a request again once when its connection closes unanswered.
        server().fault({{"path", "/holidays"}, {"times", -1}}, action);
    }

    void setRegion(const char* region)
    {
        test::waitFor(
            session->read(settingsRepositoryProvider)->setRegion(QStringLiteral("DE"), QString::fromLatin1(region)));
    }
    void view(const char* label)
    {
        ASSERT_TRUE(isWriteOk(test::waitFor(session->read(schoolYearViewCommandsProvider)
                                                ->switchViewYear(QString::fromLatin1(label), YearChoiceReason::user))));
    }
    qint64 cachedRows(const char* region, const char* label = nullptr)
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM holiday_cache_entries WHERE region = '") + QString::fromLatin1(region)
            + u'\''
            + (label ? QStringLiteral(" AND school_year = '") + QString::fromLatin1(label) + u'\'' : QString()));
    }
    // Once the server has answered, the cache is written a moment later.
    bool cached(const char* region, const char* label)
    {
        return test::waitUntil([&] { return cachedRows(region, label) > 0; });
    }

    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::unique_ptr<test::AccountClient> account;
    std::unique_ptr<Container> session;
    std::vector<Subscription> keep;

private:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

TEST_F(HolidaySessionTest, TheWatcherKeepsTheCurrentNextAndViewedYearsOfTheRegionDownloaded)
{
    test::LogCapture capture;
    openSession();
    setRegion("BY");
    startWatcher();
    // After sign-in, viewing the current year: the current and the next year only.
    EXPECT_EQ(holidayRequests(2), (QStringList{QStringLiteral("2025 DE-BY"), QStringLiteral("2026 DE-BY")}));

    // Last year's view downloads it once; viewing it again with the same region asks nothing.
    view("24/25");
    EXPECT_EQ(holidayRequests(3).mid(2), QStringList{QStringLiteral("2024 DE-BY")});
    ASSERT_TRUE(cached("BY", "24/25"));
    view("25/26");
    view("24/25");
    EXPECT_EQ(holidayRequests(3).size(), 3);

    // A new region downloads its three years and keeps Bavaria's; going back asks nothing.
    setRegion("BW");
    EXPECT_EQ(holidayRequests(6).mid(3),
              (QStringList{QStringLiteral("2025 DE-BW"), QStringLiteral("2026 DE-BW"), QStringLiteral("2024 DE-BW")}));
    ASSERT_TRUE(cached("BW", "24/25"));
    EXPECT_TRUE(test::waitUntil([&] { return cachedRows("BY") == cachedRows("BW"); }));
    setRegion("BY");
    EXPECT_EQ(holidayRequests(6).size(), 6);

    // Past 1 August the clock has moved the current year on: 26/27 is cached, 27/28 is not.
    clock->setLocal(QDateTime(QDate(2026, 8, 3), QTime(10, 0)));
    session->invalidate(currentTimeProvider);
    view("26/27");
    EXPECT_EQ(holidayRequests(7).mid(6), QStringList{QStringLiteral("2027 DE-BY")});
    ASSERT_TRUE(cached("BY", "27/28"));

    // Without its table the cache cannot be asked: the run fails under its label, and the next
    // changed pair runs again.
    test::waitFor(db->execute(QStringLiteral("ALTER TABLE holiday_cache_entries RENAME TO away")));
    view("23/24");
    ASSERT_TRUE(test::waitUntil([] {
        return test::LogCapture::lines().contains(QStringLiteral("E [holidays] Ferien-Abdeckung fehlgeschlagen"));
    }));
    test::waitFor(db->execute(QStringLiteral("ALTER TABLE away RENAME TO holiday_cache_entries")));
    view("22/23");
    EXPECT_EQ(holidayRequests(8).mid(7), QStringList{QStringLiteral("2022 DE-BY")});
}

TEST_F(HolidaySessionTest, NoDownloadStartsBeforeTheSettingsHaveArrived)
{
    StreamController<QList<AppSettingEntity>> settings(StreamController<QList<AppSettingEntity>>::ReplayLast);
    openSession({settingsStreamProvider.overrideWith([&](Ref&) { return settings.stream(); })});
    test::waitFor(session->read(settingsRepositoryProvider)->setRegion(QStringLiteral("DE"), QStringLiteral("BW")));
    startWatcher();
    EXPECT_TRUE(holidayRequests(0).isEmpty());

    settings.add(test::waitFor(session->read(settingsRepositoryProvider)->getSettings()));
    EXPECT_EQ(holidayRequests(2), (QStringList{QStringLiteral("2025 DE-BW"), QStringLiteral("2026 DE-BW")}));
}

TEST_F(HolidaySessionTest, TheCommandsOfTheSessionDownloadGuardAndReportThroughTheServer)
{
    openSession();
    setRegion("BY");
    const QString year = QStringLiteral("25/26");
    const std::shared_ptr<HolidayCommands> commands = session->read(holidaysCapabilityProvider).commands;
    std::optional<bool> missing;
    keep.push_back(session->listen(
        holidaysMissingForYearProvider(year),
        [&](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
            if (const bool* value = next.valueOrNull()) {
                missing = *value;
            }
        },
        {}, true));
    ASSERT_TRUE(test::waitUntil([&] { return missing == true; }));

    // Two downloads at once both run and share one request; the year is no longer missing.
    auto first = commands->syncHolidays(year);
    auto second = commands->syncHolidays(year);
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(second))));
    EXPECT_EQ(holidayRequests(1), QStringList{QStringLiteral("2025 DE-BY")});
    EXPECT_TRUE(test::waitUntil([&] { return missing == false; }));

    // A cached year is not downloaded again.
    const WriteOutcome<bool> ensured = test::waitFor(commands->ensureHolidaysFor(year, {}));
    ASSERT_TRUE(isWriteOk(ensured));
    EXPECT_FALSE(std::get<WriteOk<bool>>(ensured).value);

    // Two own holidays at once: the second is told busy. An open transaction keeps the first add's
    // insert waiting on the worker; without one, an idle worker hands a quick insert back at once
    // and the first add has finished before the second is asked for.
    const DaySpan day(CalendarDay::of(2025, 11, 20), CalendarDay::of(2025, 11, 20));
    bool started = false;
    bool release = false;
    auto ahead = db->transaction([&](DbScope&) -> QCoro::Task<void> {
        started = true;
        while (!release) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(test::waitUntil([&] { return started; }));
    auto firstAdd = commands->addHoliday(QStringLiteral("Pädagogischer Tag"), day, year);
    auto secondAdd = commands->addHoliday(QStringLiteral("Ausflug"), day, year);
    release = true;
    test::waitFor(std::move(ahead));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(firstAdd))));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(secondAdd))));

    // A refused token fails the download with its outcome named.
    fault({{"respond", {{"status", 403}, {"body", {{"detail", "account_disabled"}}}}}});
    const WriteOutcome<> refused = test::waitFor(commands->syncHolidays(year));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(refused));
    try {
        std::get<WriteFailure>(refused).rethrow();
        ADD_FAILURE() << "no failure carried";
    } catch (const HolidaySyncException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("HolidaySyncException(HolidaySyncOutcome.unauthorized)"));
    }
    server().adminOk("DELETE", QStringLiteral("/admin/faults"));

    // In read-only mode the download may not clear a hidden holiday the answer no longer holds.
    const HolidayEntity gone{QString(),
                             QStringLiteral("Buß- und Bettag"),
                             DaySpan(CalendarDay::of(2025, 11, 19), CalendarDay::of(2025, 11, 19)),
                             year,
                             HolidaySource::backend,
                             HolidayType::publicHoliday,
                             Instant::epoch()};
    ASSERT_TRUE(isWriteOk(test::waitFor(commands->suppress(gone))));
    test::waitFor(db->setReadonly(true));
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(commands->syncHolidays(year))));
    test::waitFor(db->setReadonly(false));
}

}  // namespace
}  // namespace sorvantik
