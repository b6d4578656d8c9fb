/*
 * Exercises the boot, resume, rollover and retention paths of the bootstrap service against a
 * session container whose neighbours are fakes. A test sets plain fields on the fixture or its
 * fakes, calls the service, and then compares three traces: the shared journal for order, the
 * captured log lines, and the boot status the container publishes. The container is built before
 * the test body runs, so values the overrides read late, such as the sync result, must be set
 * before the step that consumes them. Work started by start() and resume() is not awaited by the
 * caller, so tests poll for its effect.
 */
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/services/bootstrap/foreground_resume.h"
#include "app/core/services/bootstrap/tests/boot_fakes.h"

#include "app/core/database/schema_wall_error.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/theme_color_store.h"
#include "packages/injection/provider_exception.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::LogCapture;

// Gives queued work a bounded chance to run, at most about 5 × 5 ms. Tests use it before asserting
// that something did not happen; to wait for something that must happen they use waitUntil, since
// a few passes guarantee no completion.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Compares whole lines, so an expectation has to carry the level letter and the area as well as
// the text, as in "D [sync] ...".
bool logged(const QString& line)
{
    return LogCapture::lines().contains(line);
}

// A session container with fakes for every service the boot chain reaches.
class BootTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order: the journal must stand above the fakes that copy
    // its pointer, and the gate above the keychain that waits on it.
    test::Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<test::Gate> keychainGate = std::make_shared<test::Gate>();
    std::shared_ptr<test::GatedSecureStore> keychain = std::make_shared<test::GatedSecureStore>(keychainGate);
    // The session's own facade over the keychain. storeToken() goes through a second one, so the
    // two share stored items but no facade object.
    std::shared_ptr<SecureStorageService> secureStorage = std::make_shared<SecureStorageService>(keychain);
    std::shared_ptr<test::FakeAccess> access = std::make_shared<test::FakeAccess>(journal);
    std::shared_ptr<test::FakeClassInventory> classes = std::make_shared<test::FakeClassInventory>(journal);
    std::shared_ptr<SyncConnectivityManager> connectivity = test::scriptedSyncConnectivity(journal);
    std::shared_ptr<test::FakeWebUntis> webUntis = std::make_shared<test::FakeWebUntis>(journal);
    std::shared_ptr<test::FakeSchoolYearView> schoolYear = std::make_shared<test::FakeSchoolYearView>(journal);
    std::shared_ptr<test::FakeRetentionQueries> retention = std::make_shared<test::FakeRetentionQueries>(journal);
    std::shared_ptr<test::InMemoryLocalPrefsStore> localPrefs = std::make_shared<test::InMemoryLocalPrefsStore>();
    std::shared_ptr<test::FakeSyncClock> syncClock = std::make_shared<test::FakeSyncClock>();
    // Device time is fixed at 08:00 UTC on 20 August 2025. The due days, snooze dates and server
    // times in the retention tests are chosen relative to this day.
    std::shared_ptr<test::ManualClock> clock =
        std::make_shared<test::ManualClock>(Instant::parseIso("2025-08-20T08:00:00Z"));
    std::shared_ptr<DatabaseHealth> health = std::make_shared<DatabaseHealth>();
    std::shared_ptr<test::InMemoryKeyValueStore> kv = std::make_shared<test::InMemoryKeyValueStore>();
    // Read by the override when the container builds the provider, so a test sets it before
    // booting.
    std::optional<quint32> syncedColor;
    int classesAfterSync = -1;  // what a blocking restore brings; -1: unchanged
    // Makes performSync throw before it changes the class count or the relay status, so a failed
    // synchronisation leaves both as they were.
    bool syncFails = false;
    // What the engine reports at the end of the start's synchronisation; none: nothing.
    std::optional<SyncStatus> statusAfterSync;
    std::shared_ptr<SyncMessageRelay> relay = std::make_shared<SyncMessageRelay>();
    bool holidayWatcherFails = false;
    // Consulted when the factory creates the orchestrator; setting it afterwards has no effect on
    // that orchestrator.
    bool syncRunsUntilDisposed = false;
    LogCapture capture;
    // Declared last so that it is destroyed first: the override lambdas capture this fixture and
    // still use its other members during disposal.
    std::unique_ptr<Container> session;

    // The colour store is a singleton that outlives each fixture, so it is pointed at this test's
    // own preferences before the container exists.
    void SetUp() override
    {
        ThemeColorStore::instance().syncFromPrefs(AppPrefs(kv));
        session = std::make_unique<Container>(overrides());
    }

    // The pointers are handed over here, so a test changes the objects behind them and does not
    // reassign the members. Lambdas that capture this read the plain fields when they run.
    // Returned as a list so that a test can append an override and build its own container.
    std::vector<Override> overrides()
    {
        return std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv)),
            sessionLifeProvider.overrideWithValue(life),
            localDatabaseHealthProvider.overrideWithValue(health),
            secureStorageProvider.overrideWithValue(secureStorage),
            accessEnforcementProvider.overrideWithValue(access),
            classInventoryProvider.overrideWithValue(classes),
            syncOrchestratorFactoryProvider.overrideWithValue([this](Ref&, SyncEngineCallbacks) {
                // The callback runs inside performSync, after its journal entry. It stands in for
                // the data and the status that a real synchronisation would bring.
                auto orchestrator = std::make_shared<test::FakeOrchestrator>(journal, [this] {
                    if (syncFails) {
                        throw StateError(QStringLiteral("Server antwortet nicht"));
                    }
                    // Zero counts as a result too, which is why the marker for "unchanged" is -1
                    // and the test is >= 0.
                    if (classesAfterSync >= 0) {
                        classes->classes = classesAfterSync;
                    }
                    if (statusAfterSync) {
                        relay->setStatus(*statusAfterSync);
                    }
                });
                // Must happen before the orchestrator is handed out, because performSync looks for
                // the latch while it runs.
                if (syncRunsUntilDisposed) {
                    orchestrator->runUntilDisposed();
                }
                return std::shared_ptr<SyncOrchestrator>(orchestrator);
            }),
            syncRelayProvider.overrideWithValue(relay),
            syncConnectivityProvider.overrideWithValue(connectivity),
            webUntisSyncPortProvider.overrideWithValue(webUntis),
            holidayCoverageWatcherProvider.overrideWith([this](Ref& ref) {
                // Written before the possible throw, so a failing watcher still shows that it was
                // asked for.
                journal->append(QStringLiteral("holidays.watch"));
                if (holidayWatcherFails) {
                    throw StateError(QStringLiteral("Ferienquelle fehlt"));
                }
                // Registered after the throw above has been passed, so "holidays.end" appears just
                // for a watcher that was really built.
                ref.onDispose([this] { journal->append(QStringLiteral("holidays.end")); });
                return std::monostate{};
            }),
            syncedThemeColorProvider.overrideWith([this](Ref&) { return syncedColor; }),
            schoolYearViewCommandsProvider.overrideWithValue(schoolYear),
            schoolYearViewQueriesProvider.overrideWithValue(schoolYear),
            retentionQueriesProvider.overrideWithValue(retention),
            localPrefsStoreProvider.overrideWithValue(localPrefs),
            syncClockProvider.overrideWithValue(syncClock),
            clockProvider.overrideWithValue(clock),
        };
    }

    void TearDown() override
    {
        // Disposal callbacks write to the journal, so the container goes while the fixture's
        // members still exist. The event loop then gets a chance to finish what the disposal left
        // queued.
        session.reset();
        settle();
    }

    // Stored by another facade, as by an earlier run: the session's facade has nothing cached.
    void storeToken()
    {
        // The facade is gone when this returns, while the token stays in the shared keychain.
        SecureStorageService earlier(keychain);
        sorvantik::test::waitFor(earlier.saveAuthToken(QStringLiteral("tok")));
    }
    // A device with classes whose announced automatic purge is due, the server seen today.
    void announcePurgeDueToday()
    {
        // The parts have to agree to give a purge: the announced label "19/20" equals the eligible
        // year, "auto:3" matches AutoAfterYears{3}, the due day is the fixture clock's day, and
        // the server was seen at 07:00 UTC on that day.
        classes->classes = 3;
        retention->scope.years = {QStringLiteral("19/20")};
        retention->scope.classes = 1;
        retention->state = {
            RetentionAnnouncement{CalendarDay::of(2025, 8, 20), QStringLiteral("19/20"), QStringLiteral("auto:3")},
            AutoAfterYears{3}};
        syncClock->seen = Instant::parseIso("2025-08-20T07:00:00Z");
    }
    std::shared_ptr<AppBootstrapService> service() { return session->read(appBootstrapServiceProvider); }
    BootStatus status() { return session->read(bootStatusProvider); }
    // Waits for the whole boot and returns its outcome, or rethrows what the boot let escape.
    // start() gives the caller neither.
    BootOutcome boot() { return sorvantik::test::waitFor(service()->initialize()); }

    // The journal without the entries the background may add in any order.
    QStringList journalOf(const QString& prefix) const
    {
        // Filtering keeps the relative order of the matching entries, so the result can still be
        // compared as a sequence.
        QStringList out;
        for (const QString& entry : *journal) {
            if (entry.startsWith(prefix)) {
                out.append(entry);
            }
        }
        return out;
    }
};

TEST_F(BootTest, ADeviceWithClassesSynchronisesInTheBackgroundAndIsReady)
{
    storeToken();
    classes->classes = 3;
    syncedColor = 0xFF112233;
    std::vector<BootPhase> phases;
    auto sub =
        session->listen(bootStatusProvider, [&](const BootStatus*, const BootStatus& s) { phases.push_back(s.phase); });

    // With 3 classes on the device there is something to show at once, so the synchronisation does
    // not hold up the ready phase.
    service()->start();
    // Both checks run twice: after the boot on the data as it was, and after the background sync.
    ASSERT_TRUE(test::waitUntil([&] { return journalOf("retention.loadState").size() == 2; }));
    EXPECT_EQ(journalOf("schoolYear.rolloverIfDue").size(), 2);
    // The restoring phase must not appear here: a device that already has classes never shows the
    // restore screen.
    EXPECT_EQ(phases, std::vector<BootPhase>{BootPhase::ready});
    QStringList mainSteps = *journal;
    // The two checks run beside the main chain and may land anywhere between its entries, so they
    // are taken out before the exact order is compared.
    mainSteps.removeIf([](const QString& e) { return e.startsWith("schoolYear.") || e.startsWith("retention."); });
    EXPECT_EQ(mainSteps, (QStringList{"access.loadFromCache", "classes.count", "access.refresh", "ws.ticket",
                                      "sync.performSync", "webuntis.sync", "holidays.watch"}));
    EXPECT_TRUE(logged("D [sync] Hintergrund-Start-Sync beendet"));
    // The synchronised accent colour is mirrored into the local store.
    EXPECT_EQ(ThemeColorStore::instance().value(), 0xFF112233u);
    // The store keeps the colour as lowercase hex with the alpha byte first: 0xFF112233 becomes
    // "ff112233".
    EXPECT_EQ(kv->values.value("theme_color"), "ff112233");
}

TEST_F(BootTest, ADeviceWithoutClassesRestoresBeforeItIsReady)
{
    storeToken();
    classes->classes = 0;
    // The first count finds 0 and forces the blocking restore; the synchronisation then sets 2,
    // which the second count finds and the log line reports.
    classesAfterSync = 2;
    std::vector<BootPhase> phases;
    auto sub =
        session->listen(bootStatusProvider, [&](const BootStatus*, const BootStatus& s) { phases.push_back(s.phase); });

    EXPECT_EQ(boot(), BootOutcome::ready);
    EXPECT_EQ(phases, (std::vector<BootPhase>{BootPhase::restoring, BootPhase::ready}));
    // The restore is awaited: counted again before the WebUntis week sync starts.
    EXPECT_EQ(*journal, (QStringList{"access.loadFromCache", "classes.count", "access.refresh", "ws.ticket",
                                     "sync.performSync", "classes.count", "webuntis.sync", "holidays.watch"}));
    EXPECT_TRUE(logged("D [sync] Cloud-Restore: 2 Klasse(n) geladen"));
    // Leaves time for checks that were wrongly started to reach the journal; without it the empty
    // list would prove little.
    settle();
    EXPECT_TRUE(journalOf("schoolYear").isEmpty());  // no background checks on this path
}

TEST_F(BootTest, AnAccountWithoutClassesWarnsAndIsStillReady)
{
    // classesAfterSync stays at -1, so nothing raises the count above 0. An empty account has to
    // look like a usable session, with a warning as its trace.
    classes->classes = 0;
    EXPECT_EQ(boot(), BootOutcome::ready);
    EXPECT_TRUE(logged("W [sync] Cloud-Restore brachte keine Daten – leeres Konto ODER Sync fehlgeschlagen "
                       "(s. SyncOrchestrator-Status davor)"));
    EXPECT_TRUE(journalOf("ws.").isEmpty());  // no token: no connection
    EXPECT_EQ(status().phase, BootPhase::ready);
}

TEST_F(BootTest, ASessionEndingWhileTheKeychainIsReadEndsTheBoot)
{
    storeToken();
    classes->classes = 1;
    // Closed after the token is stored, so the boot runs as far as its token read and is held
    // there.
    keychainGate->open = false;
    auto running = service()->initialize();
    ASSERT_TRUE(test::waitUntil([&] { return journal->contains("access.refresh"); }));
    // The order matters: the session ends first and the gate opens afterwards, so the token
    // arrives in a boot whose session is already over. It must then open no connection and start
    // no synchronisation.
    life->end();
    keychainGate->open = true;
    EXPECT_EQ(sorvantik::test::waitFor(std::move(running)), BootOutcome::ended);
    EXPECT_TRUE(journalOf("ws.").isEmpty());
    EXPECT_TRUE(journalOf("sync.").isEmpty());
    EXPECT_EQ(status().phase, BootPhase::ready);
}

TEST_F(BootTest, ASchemaMismatchStopsAtTheWallOnlyWhileTheSessionLives)
{
    health->markFault();
    // The fake rethrows the stored exception on each count, so both boots below meet the same
    // failure and differ just in whether the session is alive.
    classes->failure = std::make_exception_ptr(SchemaWallError(17, 18));
    EXPECT_EQ(boot(), BootOutcome::wall);
    EXPECT_TRUE(logged("E [bootstrap] Lokale DB von anderem Schema-Stand – Boot gestoppt"));
    EXPECT_EQ(status().phase, BootPhase::ready);

    // An ended session takes precedence over the wall: the same schema error now yields ended and
    // a debug line.
    life->end();
    EXPECT_EQ(boot(), BootOutcome::ended);
    EXPECT_TRUE(logged("D [bootstrap] Boot fehlgeschlagen (die Sitzung endete)"));
}

// The session layer ends the session and then disposes its container; disposing the engine aborts
// the restore, which completes inside the disposal. The boot must then end quietly instead of
// reaching into the container that is going away.
TEST_F(BootTest, ARestoreAbortedByTheContainersEndEndsTheBoot)
{
    storeToken();
    classes->classes = 0;
    // Set before the first boot, since the orchestrator takes the setting when it is created.
    syncRunsUntilDisposed = true;
    auto running = service()->initialize();
    ASSERT_TRUE(test::waitUntil([&] { return journal->contains("sync.performSync"); }));
    // Ending the life before the disposal is what the boot relies on. The reset resumes the
    // waiting coroutine inside the call, and at that moment the life must already say that the
    // session is over.
    life->end();
    session.reset();
    EXPECT_EQ(sorvantik::test::waitFor(std::move(running)), BootOutcome::ended);
}

// Even when telling the wall from other failures fails, the boot screen does not stay.
TEST_F(BootTest, ABootWhoseFailureCannotBeClassifiedIsStillReady)
{
    auto withoutHealth = overrides();
    // This is a second override for a provider that the list already covers; the test depends on
    // the appended one taking effect.
    withoutHealth.push_back(localDatabaseHealthProvider.overrideWith([](Ref&) -> std::shared_ptr<DatabaseHealth> {
        throw StateError(QStringLiteral("keine Datenbank-Gesundheit"));
    }));
    session = std::make_unique<Container>(std::move(withoutHealth));
    // The failed load sends the boot into its failure handling, which asks for the database health
    // and meets the second error. That one reaches the caller as a ProviderException, yet the
    // phase still becomes ready.
    access->failLoad = true;
    EXPECT_THROW(boot(), ProviderException);
    EXPECT_EQ(status().phase, BootPhase::ready);
}

TEST_F(BootTest, AFailedStepLeavesTheSessionUsableAndSkipsTheChecks)
{
    access->failLoad = true;
    service()->start();
    ASSERT_TRUE(test::waitUntil([&] { return status().phase == BootPhase::ready; }));
    // The phase can be seen before the remaining work is done, so the loop runs on before the log,
    // the report and the absent checks are examined.
    settle();
    EXPECT_TRUE(logged("E [bootstrap] Boot fehlgeschlagen"));
    // Exactly one report: a failure handled at several levels must not be reported more than once.
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    EXPECT_EQ(capture.reporter->reports[0].area, LogArea::bootstrap);
    EXPECT_TRUE(journalOf("schoolYear").isEmpty());
    EXPECT_TRUE(journalOf("retention").isEmpty());
}

TEST_F(BootTest, ResumeReconnectsSynchronisesAndStartsWebUntisInOrder)
{
    storeToken();
    service()->resume();
    // The access refresh is the last expected step, so waiting for it means the complete sequence
    // is in the journal. A resume connects first and looks at access last, the reverse of a boot.
    ASSERT_TRUE(test::waitUntil([&] { return journal->contains("access.refresh"); }));
    EXPECT_EQ(*journal, (QStringList{"ws.ticket", "sync.performSync", "webuntis.sync", "access.loadFromCache",
                                     "access.refresh"}));
    EXPECT_TRUE(logged("D [bootstrap] App aufgewacht – reconnecte WebSocket"));
}

TEST_F(BootTest, EveryReturnToTheForegroundResumes)
{
    storeToken();
    test::FakeAppLifecycle lifecycle;
    auto resumes = resumeOnEveryReturn(lifecycle, service());
    // Leaving the foreground passes through these states, and neither may trigger a resume.
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::hidden);
    settle();
    EXPECT_TRUE(journal->isEmpty());
    lifecycle.set(AppLifecycleState::resumed);
    ASSERT_TRUE(test::waitUntil([&] { return journal->contains("access.refresh"); }));
    EXPECT_EQ(journalOf("ws."), QStringList{"ws.ticket"});
    // A short interruption that never reaches hidden counts as a return as well. The channel from
    // the first return is still open, so a ping is expected and no second ticket.
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::resumed);
    // The live channel is probed.
    ASSERT_TRUE(test::waitUntil([&] { return journalOf("ws.") == QStringList({"ws.ticket", "ws.ping"}); }));
}

TEST_F(BootTest, FailedBackgroundWorkIsLoggedUnderItsLabelAndNotAsUncaught)
{
    storeToken();
    // Classes on the device put the synchronisation in the background, where no caller is left to
    // receive its exception.
    classes->classes = 2;
    syncFails = true;
    holidayWatcherFails = true;
    service()->start();
    ASSERT_TRUE(test::waitUntil([&] { return logged("E [sync] Hintergrund-Start-Sync fehlgeschlagen"); }));
    // The holiday watcher fails on its own time, not before the sync's failure is logged.
    EXPECT_TRUE(test::waitUntil([&] { return logged("E [holidays] Ferien-Abdeckung fehlgeschlagen"); }));

    // syncFails is still set, so the resume's synchronisation fails too, and must be logged under
    // its own label.
    service()->resume();
    ASSERT_TRUE(test::waitUntil([&] { return logged("E [sync] Sync beim Resume fehlgeschlagen"); }));
    // "Unbehandelt" would mark an exception that nobody caught; the labelled lines above must be
    // the sole trace of these failures.
    for (const QString& line : LogCapture::lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("Unbehandelt"))) << line.toStdString();
    }
}

TEST_F(BootTest, ResumeWithoutATokenOnlyLogsItsFirstLine)
{
    service()->resume();
    // Without a token the resume stops before its first step. Even the access calls must be
    // missing, hence the check of the complete journal.
    settle();
    EXPECT_TRUE(journal->isEmpty());
    EXPECT_TRUE(logged("D [bootstrap] App aufgewacht – reconnecte WebSocket"));
}

TEST_F(BootTest, RolloverCheckPublishesTheNoticeOrTheFailure)
{
    // The outcome and the stored notice are separate fields of the fake: the first feeds the log
    // line, the second the published status, so both are set.
    schoolYear->rollover = WriteOk<std::optional<QString>>{QStringLiteral("25/26")};
    schoolYear->notice = QStringLiteral("25/26");
    sorvantik::test::waitFor(service()->checkRollover());
    EXPECT_TRUE(logged("D [schoolYear] Automatischer Schuljahreswechsel auf 25/26"));
    EXPECT_EQ(status().rolloverNotice, QStringLiteral("25/26"));

    sorvantik::test::waitFor(service()->acknowledgeRollover(QStringLiteral("25/26")));
    EXPECT_EQ(status().rolloverNotice, std::nullopt);

    // A failed write sets the flag and does not read the notice.
    journal->clear();
    schoolYear->rollover = WriteFailure{std::make_exception_ptr(StateError(QStringLiteral("kaputt"))), {}};
    sorvantik::test::waitFor(service()->checkRollover());
    EXPECT_TRUE(status().rolloverFehlgeschlagen);
    EXPECT_EQ(*journal, QStringList{"schoolYear.rolloverIfDue"});
    EXPECT_TRUE(logged("E [schoolYear] Schuljahreswechsel-Check fehlgeschlagen"));

    // The flag from the previous failure is removed first; otherwise the next expectation would
    // hold without the check doing anything.
    session->notifier(bootStatusProvider)->clearRolloverFailure();
    // A read-only outcome is not treated as a failed write: the check goes on to read the notice,
    // and it is that read which raises the flag here.
    schoolYear->rollover = WriteReadonly{};
    schoolYear->noticeUnreadable = true;
    sorvantik::test::waitFor(service()->checkRollover());
    EXPECT_TRUE(status().rolloverFehlgeschlagen);
    EXPECT_TRUE(logged("E [schoolYear] Rollover-Hinweis konnte nicht gelesen werden"));
}

TEST_F(BootTest, RetentionCheckPublishesAnActionAndStopsForNeverDelete)
{
    // The fake's default state has no announcement and the mode AskAfterYears{3}, so two eligible
    // classes lead to a question.
    retention->scope.years = {QStringLiteral("19/20")};
    retention->scope.classes = 2;
    sorvantik::test::waitFor(service()->checkRetention(true));
    ASSERT_TRUE(status().retention.has_value());
    EXPECT_EQ(*status().retention, RetentionAction(RetentionAsk{retention->scope}));

    EXPECT_EQ(service()->clearRetentionAction()->retention, std::nullopt);

    // Snoozed until tomorrow: asked again later, nothing now.
    localPrefs->values.insert(QStringLiteral("retention_snooze_until"), QStringLiteral("2025-08-21"));
    sorvantik::test::waitFor(service()->checkRetention(true));
    EXPECT_EQ(status().retention, std::nullopt);

    journal->clear();
    // With this mode the check ends once the state is loaded. The scope is still filled, and the
    // journal shows that it is not queried.
    retention->state.mode = NeverDelete{};
    sorvantik::test::waitFor(service()->checkRetention(true));
    EXPECT_EQ(*journal, QStringList{"retention.loadState"});
    EXPECT_EQ(status().retention, std::nullopt);
}

TEST_F(BootTest, AnAutomaticPurgeNeedsTheServerSeenOnTheDueDay)
{
    retention->scope.years = {QStringLiteral("19/20")};
    retention->scope.classes = 1;
    retention->state = {
        RetentionAnnouncement{CalendarDay::of(2025, 8, 20), QStringLiteral("19/20"), QStringLiteral("auto:3")},
        AutoAfterYears{3}};
    // The device clock already says 20 August, but the server was last seen on the 19th. Device
    // time alone must not delete data, so the result is a reminder.
    syncClock->seen = Instant::parseIso("2025-08-19T12:00:00Z");
    sorvantik::test::waitFor(service()->checkRetention(true));
    EXPECT_TRUE(std::holds_alternative<RetentionRemind>(*status().retention));

    syncClock->seen = Instant::parseIso("2025-08-20T07:00:00Z");
    sorvantik::test::waitFor(service()->checkRetention(true));
    EXPECT_TRUE(std::holds_alternative<RetentionPurge>(*status().retention));
}

TEST_F(BootTest, ASilentPurgeRunsOnlyAfterTheStartsSynchronisationSucceeded)
{
    announcePurgeDueToday();
    const QString waits = QStringLiteral("D [retention] Angekündigte Löschung wartet auf einen gelungenen Start-Sync");

    // The check before the synchronisation may see stale settings; the synchronisation then fails.
    statusAfterSync = SyncStatus::error;
    service()->start();
    ASSERT_TRUE(test::waitUntil([&] { return LogCapture::lines().count(waits) == 2; }));
    EXPECT_EQ(status().retention, std::nullopt);

    // A synchronised start acts on it; ask, announce and remind never waited.
    relay->setStatus(SyncStatus::synced);
    // A synced relay is not enough by itself: with false the purge keeps waiting, and with true it
    // is published.
    sorvantik::test::waitFor(service()->checkRetention(false));
    EXPECT_EQ(status().retention, std::nullopt);
    sorvantik::test::waitFor(service()->checkRetention(true));
    EXPECT_TRUE(std::holds_alternative<RetentionPurge>(*status().retention));
    service()->clearRetentionAction();
    // Moving the server's last sighting to the day before turns the purge into a reminder, which
    // is published even with false.
    syncClock->seen = Instant::parseIso("2025-08-19T12:00:00Z");
    sorvantik::test::waitFor(service()->checkRetention(false));
    EXPECT_TRUE(std::holds_alternative<RetentionRemind>(*status().retention));
}

TEST_F(BootTest, AStartWhoseSynchronisationSucceededPurgesAsAnnounced)
{
    announcePurgeDueToday();
    statusAfterSync = SyncStatus::synced;
    service()->start();
    // The check before the synchronisation publishes nothing, so the first value to appear comes
    // from the check after it. The variant is tested because a reminder would also fill the field.
    ASSERT_TRUE(test::waitUntil([&] { return status().retention.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<RetentionPurge>(*status().retention));
}

TEST_F(BootTest, TheServiceLivesOnlyInASessionAndLetsGoOfItsContainerAtTheEnd)
{
    // Built without overrides, so nothing marks it as a session container.
    Container root;
    try {
        root.read(appBootstrapServiceProvider);
        ADD_FAILURE() << "built in the root container";
    } catch (const ProviderException& failure) {
        try {
            // The container wraps what a provider throws, so the original error is rethrown to
            // test its type and text. Another type would escape the inner catch and fail the test.
            std::rethrow_exception(failure.cause());
        } catch (const StateError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("appBootstrapServiceProvider lebt NUR")));
        }
    }

    // This shared pointer keeps the service alive beyond its container, as a late callback might.
    auto kept = service();
    session.reset();
    EXPECT_EQ(kept->clearRetentionAction(), std::nullopt);
    // Its steps now fail quietly instead of touching the ended container.
    life->end();
    EXPECT_EQ(sorvantik::test::waitFor(kept->initialize()), BootOutcome::ended);
}

}  // namespace
}  // namespace sorvantik
