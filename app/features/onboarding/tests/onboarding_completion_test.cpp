/*
 * Runs OnboardingCompletion against scripted neighbours and checks both its results and what it
 * wrote. SetUp builds two containers: root holds the server API, the local onboarding store and
 * the limit timers, while session holds settings, year view, holidays, sync and today's date.
 * complete() first sets the flag on the server, then the local flag, and goes on to region, year
 * switch and holidays before a final sync. The tests script a failure, a hang or a session end at
 * one of these points and look at which writes took place. Limits run out only when a test fires
 * them, so no test waits for real time.
 */
#include "app/core/network/api_client.h"
#include "app/core/network/user_api.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/onboarding/onboarding_completion.h"
#include "app/features/onboarding/tests/onboarding_fakes.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The completion over scripted neighbours: today 10 October 2025 (Austrian year 25/26).
class OnboardingCompletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>());
        // The token is stored before the client sends its first request.
        test::waitFor(storage->saveAuthToken(QStringLiteral("eyJ.token.sig")));
        auto client =
            std::make_shared<ApiClient>(storage, nullptr, transport, QUrl(QStringLiteral("http://server.test")));
        // The timers are replaced by ones fired by hand, and the store is the fixture's own
        // object, so tests can read the flag that the completion sets.
        root = std::make_unique<Container>(std::vector<Override>{
            userApiProvider.overrideWithValue(std::make_shared<UserApi>(client)),
            onboardingStoreProvider.overrideWithValue(store),
            onboardingTimersProvider.overrideWithValue(timers.factory()),
        });
        // These fakes are shared with the fixture's fields: a test changes their behaviour after
        // SetUp and the completion sees it at its next call.
        session = std::make_shared<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            sessionLifeProvider.overrideWithValue(life),
            settingsCommandsProvider.overrideWithValue(std::make_shared<SettingsCommands>(settings)),
            schoolYearViewCommandsProvider.overrideWithValue(std::shared_ptr<ISchoolYearViewCommands>(years)),
            holidaysCapabilityProvider.overrideWithValue(
                HolidaysCapability{std::make_shared<HolidayCommands>(nullptr, holidays), nullptr}),
            syncServiceProvider.overrideWithValue(std::shared_ptr<SyncOrchestrator>(orchestrator)),
            todayProvider.overrideWithValue(CalendarDay::of(2025, 10, 10)),
        });
        // The factory comes from the root container but works on the session passed to it, so both
        // must exist by now.
        completion = root->read(onboardingCompletionFactoryProvider)(session);
    }
    void TearDown() override { session->dispose(); }

    // Blocks until the completion has ended, so it cannot be used where the test must act in
    // between, such as firing a timer.
    CompletionResult complete(std::optional<QString> imported, bool applyRegion = true)
    {
        return test::waitFor(completion->complete(QStringLiteral("AT"), imported, QStringLiteral("9"), applyRegion));
    }
    std::shared_ptr<test::ScriptedAccountTransport> transport = std::make_shared<test::ScriptedAccountTransport>();
    std::shared_ptr<test::InMemoryKeyValueStore> kv = std::make_shared<test::InMemoryKeyValueStore>();
    std::shared_ptr<OnboardingStore> store = std::make_shared<OnboardingStore>(std::make_shared<AppPrefs>(kv));
    test::ManualLimitTimers timers;
    // Shared with the session container, so that a test can end the session while a completion is
    // running.
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<test::ScriptedSettings> settings = std::make_shared<test::ScriptedSettings>();
    std::shared_ptr<test::ScriptedYearView> years = std::make_shared<test::ScriptedYearView>();
    std::shared_ptr<test::ScriptedHolidaySync> holidays = std::make_shared<test::ScriptedHolidaySync>();
    std::shared_ptr<test::ScriptedOrchestrator> orchestrator = std::make_shared<test::ScriptedOrchestrator>();
    std::unique_ptr<Container> root;
    std::shared_ptr<Container> session;
    std::shared_ptr<OnboardingCompletion> completion;
};

TEST_F(OnboardingCompletionTest, TheImportedYearIsViewedAndTheCurrentYearsHolidaysLoadedOnlyOtherwiseNoSwitch)
{
    struct Case
    {
        // A switch is expected only for a year other than the current one: with today in 25/26
        // that is 24/25, but neither 25/26 nor no year at all.
        std::optional<QString> imported;
        bool switched;
    };
    for (const Case& c :
         {Case{QStringLiteral("24/25"), true}, Case{std::nullopt, false}, Case{QStringLiteral("25/26"), false}}) {
        SCOPED_TRACE(c.imported.value_or(QStringLiteral("ohne")).toStdString());
        // The fakes keep adding to these lists, so they are emptied for each case. The request
        // paths and the sync count are left to grow and are checked as totals after the loop.
        years->switched.clear();
        holidays->synced.clear();
        const CompletionResult result = complete(c.imported);
        const auto* finished = std::get_if<CompletionFinished>(&result);
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(std::holds_alternative<YearSwitched>(finished->yearSwitch), c.switched);
        EXPECT_EQ(std::holds_alternative<YearSwitchNotNeeded>(finished->yearSwitch), !c.switched);
        // The optional is dereferenced only when a switch is expected, which is never the case
        // with an empty one.
        EXPECT_EQ(years->switched, c.switched ? QStringList{*c.imported} : QStringList{});
        // Always the current year's holidays, whatever year was imported.
        EXPECT_EQ(holidays->synced, QStringList{QStringLiteral("25/26")});
        ASSERT_TRUE(finished->region.has_value());
        EXPECT_TRUE(isWriteOk(*finished->region));
        EXPECT_TRUE(isWriteOk(finished->holidays));
    }
    EXPECT_TRUE(store->isCompleted());
    // One request per case: the server flag is set again even though the local store is already
    // completed after the first case.
    EXPECT_EQ(transport->paths.count(QStringLiteral("/auth/complete-onboarding")), 3);
    EXPECT_EQ(orchestrator->syncs, 3);
}

TEST_F(OnboardingCompletionTest, AFailingServerFlagChangesNothingLocallyAndALaterThrowKeepsTheFlags)
{
    // The server flag is the first step, so its failure must leave the local flag, settings, year,
    // holidays and sync untouched.
    transport->status = 500;
    EXPECT_EQ(std::get<CompletionAborted>(complete(QStringLiteral("24/25"))).stage, AbortStage::serverFlag);
    EXPECT_FALSE(store->isCompleted());
    EXPECT_TRUE(settings->written.isEmpty());
    EXPECT_TRUE(years->switched.isEmpty());
    EXPECT_TRUE(holidays->synced.isEmpty());
    EXPECT_EQ(orchestrator->syncs, 0);

    transport->status = 204;
    // The sync is the last step, so the throw comes when the flags and the region are already
    // written. It ends in an abort with the stage unexpected, and nothing is rolled back.
    orchestrator->during = [] { throw StateError(QStringLiteral("Runde gescheitert")); };
    EXPECT_EQ(std::get<CompletionAborted>(complete(std::nullopt)).stage, AbortStage::unexpected);
    EXPECT_TRUE(store->isCompleted());
    // The aborted first run wrote nothing, so these two keys come from the second run alone.
    EXPECT_EQ(settings->written, (QStringList{QStringLiteral("country"), QStringLiteral("region")}));
}

TEST_F(OnboardingCompletionTest, RefusedWritesAreHandedOnAndARegionNotAppliedIsNotWritten)
{
    // Both the year switch and the holidays fail here, yet the completion finishes: it hands the
    // failures on in its result instead of aborting.
    years->refuse = true;
    holidays->outcome = HolidaySyncOutcome::networkError;
    const CompletionResult result = complete(QStringLiteral("24/25"), false);
    const auto& finished = std::get<CompletionFinished>(result);
    // An empty region means that no write was tried, which differs from a write that failed.
    EXPECT_FALSE(finished.region.has_value());
    EXPECT_TRUE(settings->written.isEmpty());
    ASSERT_TRUE(std::holds_alternative<YearSwitchFailed>(finished.yearSwitch));
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(std::get<YearSwitchFailed>(finished.yearSwitch).outcome));
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(finished.holidays));
    // The final sync runs in spite of the failed steps before it.
    EXPECT_EQ(orchestrator->syncs, 1);
}

TEST_F(OnboardingCompletionTest, HolidaysSlowerThanTheLimitFinishWithAFailedHolidayOutcome)
{
    holidays->hangs = true;
    // Started without complete(), which would block on the hanging holidays before the test could
    // fire the timer.
    auto finishing = completion->complete(QStringLiteral("AT"), std::nullopt, QStringLiteral("9"), true);
    // The server flag's and the region's waits ended; the holidays' is the third.
    ASSERT_TRUE(test::waitUntil([&] { return timers.started == 3 && timers.waiting(onboarding_limit::write); }));
    // The count was awaited first, so that this ends the holidays' wait and not an earlier one.
    // Without an imported year the switch adds no wait to that count.
    timers.fire(onboarding_limit::write);
    const CompletionResult result = test::waitFor(std::move(finishing));
    const auto& finished = std::get<CompletionFinished>(result);
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(finished.holidays));
    try {
        // Throws the exception kept in the failure; its message names the step whose limit ran
        // out.
        std::get<WriteFailure>(finished.holidays).rethrow();
    } catch (const TimeoutException& timeout) {
        EXPECT_EQ(timeout.message(), QStringLiteral("syncHolidays"));
    }
    // A holiday time-out does not stop the completion: the sync still runs.
    EXPECT_EQ(orchestrator->syncs, 1);
    // Lets go of the holiday call that is still held after its time-out.
    holidays->gate->release();
}

TEST_F(OnboardingCompletionTest, ASessionEndingInTheFinalSyncGivesSessionEndedThoughEverythingWasWritten)
{
    // The session ends inside the last step, so all writes are done by then, but the result must
    // still report the ended session.
    orchestrator->during = [this] { life->end(); };
    EXPECT_TRUE(std::holds_alternative<CompletionSessionEnded>(complete(QStringLiteral("24/25"))));
    EXPECT_TRUE(store->isCompleted());
    EXPECT_EQ(years->switched, QStringList{QStringLiteral("24/25")});
    // Ended before it began: nothing at all.
    transport->paths.clear();
    // The session stays ended after the first run, so this call must return before its first
    // request. The paths were emptied because that run had left its own.
    EXPECT_TRUE(std::holds_alternative<CompletionSessionEnded>(complete(std::nullopt)));
    EXPECT_TRUE(transport->paths.isEmpty());
}

TEST_F(OnboardingCompletionTest, SavingThePreferencesStopsAtTheFirstWriteThatIsNotOk)
{
    struct Case
    {
        // The settings key whose write fails in this case.
        const char* failing;
        // The keys written before the failing one, in order. If default_exam_system fails, country
        // and region stay written and default_participation_system is not tried.
        QStringList written;
        bool ok;
    };
    const Case cases[] = {
        {"", {"country", "region", "default_exam_system", "default_participation_system"}, true},
        {"country", {}, false},
        {"default_exam_system", {"country", "region"}, false},
        {"default_participation_system", {"country", "region", "default_exam_system"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Rows and written keys would otherwise carry over from the case before.
        settings->rows.clear();
        settings->written.clear();
        settings->failingKey = QString::fromUtf8(c.failing);
        const WriteOutcome<> outcome = test::waitFor(completion->saveGradingPreferences(
            QStringLiteral("AT"), QStringLiteral("noten_at_1_5"), QStringLiteral("fuenf_stufen"), QStringLiteral("9")));
        EXPECT_EQ(isWriteOk(outcome), c.ok);
        EXPECT_EQ(std::holds_alternative<WriteFailure>(outcome), !c.ok);
        EXPECT_EQ(settings->written, c.written);
    }
}

TEST_F(OnboardingCompletionTest, AWriteOverItsLimitEndsAsATimeOutFailureAndWritesNoMore)
{
    settings->hangingKey = QStringLiteral("default_exam_system");
    // Kept as a running task, because the exam system's write hangs until the test fires its
    // limit.
    auto saving = completion->saveGradingPreferences(QStringLiteral("DE"), QStringLiteral("noten_1_6"),
                                                     QStringLiteral("fuenf_stufen"), QStringLiteral("NI"));
    // The region's wait ended; the exam system's is the second.
    ASSERT_TRUE(test::waitUntil([&] { return timers.started == 2 && timers.waiting(onboarding_limit::write); }));
    // Country and region share the first wait, so default_exam_system is the third key but only
    // the second timer.
    timers.fire(onboarding_limit::write);
    const WriteOutcome<> outcome = test::waitFor(std::move(saving));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(outcome));
    try {
        std::get<WriteFailure>(outcome).rethrow();
    } catch (const TimeoutException& timeout) {
        EXPECT_EQ(timeout.message(), QStringLiteral("updateSetting-exam"));
    }
    // The held write is let go before the check that the participation system was not written
    // after it.
    settings->hang->release();
    EXPECT_FALSE(settings->written.contains(QStringLiteral("default_participation_system")));
}

}  // namespace
}  // namespace sorvantik
