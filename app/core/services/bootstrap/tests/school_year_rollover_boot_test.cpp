/*
 * Plays three app starts over one database, one key-value store and one keychain, and checks how
 * the viewed school year moves from 24/25 to 25/26. Each start is a fresh Container opened at a
 * chosen instant, so whatever survives from one start to the next must have been stored and not
 * merely held in memory. The fakes write their calls to a shared journal, and boot() reads that
 * journal to tell when the background work has come far enough. A start therefore needs
 * openSession() first, then boot(), with the journal cleared before a further boot.
 */
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/services/bootstrap/tests/boot_fakes.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/school_year/active_year.h"
#include "app/core/services/theme_color_store.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Answers every request with a default-constructed report, whatever the year or the two
// configurations, so the rollover is tested apart from any semester shift.
class NoSemesterShift final : public ISemesterShiftPreview
{
public:
    QCoro::Task<SemesterShiftReport> preview(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

// Session containers over the real database and key in which the school-year providers, the
// repositories and the local preferences are the real ones; only the boot chain's other
// services are fakes.
class RolloverBootTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        // The store is reached through instance() and can outlive a single test, so it is loaded
        // from this test's own key-value store before a session opens.
        ThemeColorStore::instance().syncFromPrefs(AppPrefs(kv));
        classes->classes = 2;
        // A separate service instance plays the earlier run that stored the token. The session
        // later builds its own service with an empty cache, so it has to find the token in the
        // shared keychain.
        SecureStorageService earlier(keychain);
        test::waitFor(earlier.saveAuthToken(QStringLiteral("tok")));
    }
    void TearDown() override
    {
        // The container holds the database and the encryption service of the base fixture, so it
        // has to go before the base class tears down.
        closeSession();
        EncryptedDatabaseTest::TearDown();
    }

    // Stands for an app start at the given instant. The overrides hand the same fixture objects to
    // every session, while the container itself and its preference and keychain services are built
    // anew.
    void openSession(Instant now)
    {
        closeSession();
        // The clock moves after the old session has ended and before the new one exists, so the
        // old session does not run at the new date and the new one never sees the old date.
        clock->set(now);
        session = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv)),
            sessionLifeProvider.overrideWithValue(life),
            localDatabaseHealthProvider.overrideWithValue(health),
            secureStorageProvider.overrideWithValue(std::make_shared<SecureStorageService>(keychain)),
            accessEnforcementProvider.overrideWithValue(access),
            classInventoryProvider.overrideWithValue(classes),
            semesterShiftPreviewProvider.overrideWithValue(std::make_shared<NoSemesterShift>()),
            syncOrchestratorFactoryProvider.overrideWithValue([this](Ref&, SyncEngineCallbacks) {
                return std::shared_ptr<SyncOrchestrator>(std::make_shared<test::FakeOrchestrator>(journal, [] {}));
            }),
            syncRelayProvider.overrideWithValue(std::make_shared<SyncMessageRelay>()),
            syncConnectivityProvider.overrideWithValue(test::scriptedSyncConnectivity(journal)),
            webUntisSyncPortProvider.overrideWithValue(std::make_shared<test::FakeWebUntis>(journal)),
            holidayCoverageWatcherProvider.overrideWith([](Ref&) { return std::monostate{}; }),
            syncedThemeColorProvider.overrideWith([](Ref&) { return std::optional<quint32>(); }),
            retentionQueriesProvider.overrideWithValue(std::make_shared<test::FakeRetentionQueries>(journal)),
            syncClockProvider.overrideWithValue(std::make_shared<test::FakeSyncClock>()),
            clockProvider.overrideWithValue(clock),
        });
    }
    // Can be called without an open session, which happens on the first openSession().
    void closeSession()
    {
        if (session) {
            session.reset();
            // Lets events that the old session left in the queue run before the test goes on: up
            // to five rounds of about 5 ms each.
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
    }
    // This and status() look the provider up in the current session on each call, so they need an
    // open session and never return something kept from an earlier one.
    std::shared_ptr<AppBootstrapService> service() { return session->read(appBootstrapServiceProvider); }
    BootStatus status() { return session->read(bootStatusProvider); }
    // Both checks have run twice (after the boot, and after the background sync) once the
    // retention step was reached twice; the second rollover check may still be reading then,
    // which only matters where a notice is expected.
    bool boot()
    {
        service()->start();
        // The count covers the journal since it was last cleared. Without a clear between two
        // starts, the two entries of the first boot would satisfy the wait at once and the second
        // boot would not be awaited at all.
        return test::waitUntil([&] { return journalOf("retention.loadState") >= 2; });
    }
    qsizetype journalOf(const char* entry) const { return journal->count(QString::fromLatin1(entry)); }

    // Declared ahead of the fakes because their initialisers take it.
    test::Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<test::InMemorySecureStore> keychain = std::make_shared<test::InMemorySecureStore>();
    std::shared_ptr<test::FakeAccess> access = std::make_shared<test::FakeAccess>(journal);
    std::shared_ptr<test::FakeClassInventory> classes = std::make_shared<test::FakeClassInventory>(journal);
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<DatabaseHealth> health = std::make_shared<DatabaseHealth>();
    std::shared_ptr<test::InMemoryKeyValueStore> kv = std::make_shared<test::InMemoryKeyValueStore>();
    // Declared last and so destroyed first, while the objects its overrides refer to still exist.
    std::unique_ptr<Container> session;
};

TEST_F(RolloverBootTest, AChoiceMadeInTheOldYearRollsOverOnTheFirstOfAugustAndItsNoticeEndsWithTheAcknowledgement)
{
    // During 24/25 the teacher picks 24/25.
    openSession(Instant::parseIso("2025-03-01T09:00:00Z"));
    // The choice is awaited before boot(), so it is already stored when the boot's rollover check
    // runs.
    auto choosing =
        session->read(schoolYearViewCommandsProvider)->switchViewYear(QStringLiteral("24/25"), YearChoiceReason::user);
    ASSERT_TRUE(isWriteOk(test::waitFor(std::move(choosing))));
    ASSERT_TRUE(boot());
    // In March 2025 the chosen year 24/25 is also the current one, so there is nothing to roll
    // over.
    EXPECT_EQ(status().rolloverNotice, std::nullopt);

    // The first start in 25/26.
    journal->clear();
    openSession(Instant::parseIso("2025-08-01T09:00:00Z"));
    ASSERT_TRUE(boot());
    // The check runs again after the background sync, beside the retention check: wait for the notice.
    ASSERT_TRUE(test::waitUntil([&] { return status().rolloverNotice == QStringLiteral("25/26"); }));
    // The notice has to come from a rollover that went through, not from one that set the failure
    // flag.
    EXPECT_FALSE(status().rolloverFehlgeschlagen);
    EXPECT_EQ(session->read(activeYearProvider), QStringLiteral("25/26"));
    // Checks the stored state beside the provider's value: the year now counts as set by
    // automation, although the teacher had picked 24/25 by hand.
    EXPECT_EQ(test::waitFor(session->read(schoolYearViewQueriesProvider)->readActiveYear()),
              ActiveYearState::byAutomation(QStringLiteral("25/26"), QStringLiteral("25/26")));

    // The acknowledgement names the year that the notice showed.
    test::waitFor(service()->acknowledgeRollover(QStringLiteral("25/26")));
    EXPECT_EQ(status().rolloverNotice, std::nullopt);

    // The next start shows nothing any more.
    journal->clear();
    // One day later in a new container, so the notice can stay away only because the
    // acknowledgement was stored.
    openSession(Instant::parseIso("2025-08-02T09:00:00Z"));
    ASSERT_TRUE(boot());
    EXPECT_EQ(status().rolloverNotice, std::nullopt);
    // Acknowledging ends the notice, not the rollover: the year stays 25/26.
    EXPECT_EQ(session->read(activeYearProvider), QStringLiteral("25/26"));
}

}  // namespace
}  // namespace sorvantik
