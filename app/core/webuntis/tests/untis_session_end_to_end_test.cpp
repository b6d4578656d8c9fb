#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "app/core/webuntis/web_untis_service.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "tests/support/wait_until.h"
#include "tests/support/webuntis_stand_in.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A teacher's account on the account server of the harness and our WebUntis stand-in with its demo
// school; today is Friday 18 December 2026, in the school year 26/27.
class UntisSessionEndToEndTest : public test::SignInTest
{
protected:
    void SetUp() override
    {
        // The base goes first: server(), kms and device, all used below, belong to it.
        SignInTest::SetUp();
        m_standIn = std::make_unique<test::WebUntisStandIn>();
        const CalendarDay day = CalendarDay::of(2026, 12, 18);
        const QString origin = m_standIn->origin();
        buildRoot(
            {apiClientProvider.overrideWith([this](Ref& ref) {
                 return std::make_shared<ApiClient>(
                     ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr, server().baseUrl(),
                     ApiTimeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(500)});
             }),
             keyManagementServiceProvider.overrideWithValue(std::shared_ptr<IKeyManagementService>(kms)),
             frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
                 std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0)))),
             todayProvider.overrideWithValue(day),
             featureSessionBindingsProvider.overrideWithValue(std::function<std::vector<Override>()>([day, origin] {
                 // This list is built later, for the session, so day and origin are captured by
                 // value and not by reference to locals of SetUp. The day is overridden here a
                 // second time so that root and session agree on today.
                 return std::vector<Override>{
                     todayProvider.overrideWithValue(day),
                     untisGatewayProvider.overrideWith([origin](Ref& ref) -> std::shared_ptr<IUntisGateway> {
                         // The origin replaces the webuntis.com host because it is a plain
                         // loopback address; WebUntisAddress ignores other overrides.
                         auto client = std::make_shared<WebUntisService>(
                             WebUntisAddress::of(QStringLiteral("webuntis.com"), origin), ref.watch(clockProvider),
                             std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
                         // The client is shared by the gateway and this callback, so it still
                         // exists when the provider is disposed and can be shut down there.
                         ref.onDispose([client] { client->dispose(); });
                         return std::make_shared<WebUntisGatewayImpl>(client, ref.watch(dataEncryptionServiceProvider),
                                                                      ref.watch(clockProvider));
                     }),
                 };
             }))});
        // Written before the first login, so that each session of the test finds the same client
        // id.
        sorvantik::test::waitFor(
            device.prefs->write(PrefKeys::syncClientId, QStringLiteral("6f1c2d3e-0000-4000-8000-00000000a001")));
    }
    void TearDown() override
    {
        SignInTest::TearDown();
        m_standIn.reset();
    }

    // The check is an EXPECT because a function that returns a value cannot use ASSERT. A failed
    // login therefore returns an empty container, and the caller has to test it before using it.
    SessionContainer signedIn()
    {
        test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
        SessionContainer session = openSession();
        EXPECT_TRUE(session) << authErrorText().toStdString();
        return session;
    }
    // The query must yield at least one row with an integer in its first column; COUNT(*) does so
    // even on an empty table. Another column type would throw from std::get.
    static qint64 count(Container& session, const QString& sql)
    {
        const SqlRows rows = test::waitFor(session.read(tableAccessProvider)->select(sql));
        return std::get<qint64>(rows.first().at(0));
    }
    // Rounds until the outbox is empty, as the engine's own triggers would run them.
    static void syncUntilSent(Container& session)
    {
        // Stops after ten rounds even if mutations are left and reports nothing, so a test that
        // depends on an empty outbox has to count it itself. With an empty outbox no sync runs at
        // all.
        const std::shared_ptr<SyncOrchestrator> engine = session.read(syncServiceProvider);
        for (int round = 0; round < 10 && count(session, QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")) > 0;
             ++round) {
            test::waitFor(engine->performSync());
        }
    }
    qsizetype lessonsOnServer() const
    {
        // Counts only records that are not marked deleted, so a lesson deleted by a sync shows up
        // as a difference. Needs accountId, which connected() sets.
        return server()
            .adminOk("GET",
                     QStringLiteral("/admin/accounts/%1/sync/records?table=untis_lessons&deleted=false").arg(accountId))
            .size();
    }

    // Signed in to an onboarded account with the demo login stored.
    SessionContainer connected()
    {
        accountId = addAccountWithKeys(test::kTeacherEmail, kWords, true);
        SessionContainer session = signedIn();
        // An empty session is passed on without storing anything; the ASSERT_TRUE of the test then
        // ends it.
        if (session) {
            EXPECT_TRUE(isWriteOk(
                test::waitFor(saveUntisCredentials(*session, QStringLiteral("demo"), QStringLiteral("Demo Schule"),
                                                   QStringLiteral("mueller"), QStringLiteral("tafel-und-kreide")))));
        }
        return session;
    }

    // Twelve words with a valid BIP-39 checksum, which is why the last one differs: twelve times
    // the same word would fail it.
    static inline const QString kWords =
        QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
    QString accountId;
    std::unique_ptr<test::WebUntisStandIn> m_standIn;
};

TEST_F(UntisSessionEndToEndTest, EveryImportedLessonIsBackAfterSigningOutAndIn)
{
    SessionContainer session = connected();
    ASSERT_TRUE(session);
    // The analysis also imports the year: the lessons counted next were written by this call.
    const ImportAnalysis analysis = test::waitFor(
        session->read(webUntisSyncPortProvider)->analyzeMissingClassesForYear(QStringLiteral("26/27"), {}));
    ASSERT_TRUE(std::holds_alternative<ImportCandidates>(analysis));
    const qint64 imported = count(*session, QStringLiteral("SELECT COUNT(*) FROM untis_lessons"));
    // A lower bound, because with nothing imported all the equalities below would hold without
    // proving anything.
    ASSERT_GT(imported, 400);
    syncUntilSent(*session);
    ASSERT_EQ(count(*session, QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 0);
    EXPECT_EQ(lessonsOnServer(), imported);

    test::waitFor(completeLocalSignOut(root()));
    session = signedIn();
    ASSERT_TRUE(session);
    // The credentials are not stored again yet, so the lessons counted next come from the account
    // server and not from a new import.
    test::waitFor(session->read(syncServiceProvider)->performSync());
    EXPECT_EQ(count(*session, QStringLiteral("SELECT COUNT(*) FROM untis_lessons")), imported);
    EXPECT_EQ(lessonsOnServer(), imported);

    // The keychain starts empty after a sign-in: connecting the same school again throws nothing away,
    // here or on the server.
    ASSERT_TRUE(
        isWriteOk(test::waitFor(saveUntisCredentials(*session, QStringLiteral("demo"), QStringLiteral("Demo Schule"),
                                                     QStringLiteral("mueller"), QStringLiteral("tafel-und-kreide")))));
    syncUntilSent(*session);
    EXPECT_EQ(count(*session, QStringLiteral("SELECT COUNT(*) FROM untis_lessons")), imported);
    EXPECT_EQ(lessonsOnServer(), imported);
}

TEST_F(UntisSessionEndToEndTest, AFailedGridFetchLeavesTheTeachersOwnTimesAndOnlyAFetchedGridGoesBackToWebUntis)
{
    SessionContainer session = connected();
    ASSERT_TRUE(session);
    // Empty until the listener has run, so the wait for true further down cannot succeed on a
    // start value. Declared before the subscription, which writes to it by reference and so must
    // end first.
    std::optional<bool> owned;
    const Subscription watching = session->listen(
        settingsSnapshotProvider,
        [&owned](const SettingsSnapshot*, const SettingsSnapshot& snapshot) {
            owned = snapshot.read(SettingKeys::timegridOwned);
        },
        {}, true);
    const auto stored = [&] { return test::waitFor(session->read(timegridQueriesProvider)->getTimegrid()); };
    std::vector<TimegridUnitEntity> own;
    for (int period = 1; period <= 6; ++period) {
        // Lessons of 45 minutes with breaks of 5: period 1 runs from minute 470 to 515, 7:50 to
        // 8:35, and period 6 from 720 to 765, 12:00 to 12:45.
        own.push_back(TimegridUnitEntity{period, ClockTime::fromMinutes(420 + 50 * period),
                                         ClockTime::fromMinutes(465 + 50 * period), Instant::utc(2026, 12, 1)});
    }
    ASSERT_TRUE(
        isWriteOk(test::waitFor(session->read(ownTimegridCommandsProvider)->saveAsOwn(makeTimegridUnitList(own)))));
    ASSERT_TRUE(test::waitUntil([&] { return owned == true; }));

    // WebUntis answers the grid request with an error: nothing is handed over.
    m_standIn->fault(QStringLiteral("getTimegridUnits"), {{"respond", {{"status", 500}, {"body_raw", "Fehler"}}}});
    // The fault answers just one request; the second fetch below gets through without a reset.
    const UntisTimegridFetch failed = test::waitFor(fetchUntisTimegrid(*session));
    ASSERT_TRUE(std::holds_alternative<UntisTimegridDeclined>(failed));
    // The condition never holds, so this waits out its full limit. A wrong change of ownership
    // would reach the listener late, and checking at once could miss it.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(owned, true);
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(*stored(), own);

    // The next fetch brings the school's eight periods, stored and WebUntis's again.
    const UntisTimegridFetch fetched = test::waitFor(fetchUntisTimegrid(*session));
    // The reason is read only when the assertion fails; on a fetched result this std::get would
    // throw.
    ASSERT_TRUE(std::holds_alternative<UntisTimegridFetched>(fetched))
        << std::get<UntisTimegridDeclined>(fetched).reason.toStdString();
    const TimegridUnitList school = std::get<UntisTimegridFetched>(fetched).units;
    ASSERT_NE(school, nullptr);
    // Minute 480 is 8:00, while the teacher's own first period starts at 7:50, so the two grids
    // cannot be confused.
    EXPECT_EQ(school->front().start, ClockTime::fromMinutes(480));
    EXPECT_EQ(*stored(), *school);
    EXPECT_TRUE(test::waitUntil([&] { return owned == false; }));
}

}  // namespace
}  // namespace sorvantik
