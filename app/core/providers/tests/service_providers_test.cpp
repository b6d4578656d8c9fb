/*
 * Checks the core and sync providers in real containers with a fake engine, preferences in memory
 * and a captured log. The main path runs from an engine callback into the relay at once and, after
 * the event loop has turned, into the notifiers. Session builds a container around a shared relay
 * and exposes the engine made for it, so a test can play the engine by calling its callbacks. The
 * other tests cover reads in the wrong kind of container, the last sync time and the replacement
 * of the database.
 */
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/unimplemented_error.h"

#include "packages/injection/provider_exception.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The message of the error that made the provider's build fail.
template<typename P>
QString failureOf(Container& container, const P& provider)
{
    // The container wraps a build error in a ProviderException, so the cause is thrown again to
    // reach its own message. A cause that is not an AppError leaves this function as an exception.
    try {
        container.read(provider);
    } catch (const ProviderException& failure) {
        try {
            std::rethrow_exception(failure.cause());
        } catch (const AppError& cause) {
            return cause.message();
        }
    }
    // Reached when the read succeeds; the null string then fails the callers' comparisons.
    return {};
}

// An engine that does no work and reports nothing by itself: each status or version in these tests
// comes from a test calling `callbacks`.
class FakeOrchestrator final : public SyncOrchestrator
{
public:
    explicit FakeOrchestrator(SyncEngineCallbacks callbacks)
        : callbacks(std::move(callbacks))
    {
    }
    QCoro::Task<void> performSync() override { co_return; }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return false; }
    QCoro::Task<int64_t> retryAllQuarantined() override { co_return 0; }
    // Just noted, so a test can see that the provider disposed the engine it replaced.
    void dispose() override { disposed = true; }

    SyncEngineCallbacks callbacks;
    bool disposed = false;
};

// One signed-in session. The factory override captures `this`, so a Session must stay where it was
// constructed and not be copied or moved.
struct Session
{
    // The order of the members matters: the container's overrides read `relay` during
    // construction, and the container is destroyed first, while the members its factory writes to
    // still exist.
    std::shared_ptr<SyncMessageRelay> relay;
    std::shared_ptr<FakeOrchestrator> orchestrator;
    Container container;

    explicit Session(std::shared_ptr<SyncMessageRelay> sharedRelay)
        : relay(std::move(sharedRelay))
        , container({
              isSessionContainerProvider.overrideWithValue(true),
              syncRelayProvider.overrideWithValue(relay),
              syncOrchestratorFactoryProvider.overrideWithValue([this](Ref&, SyncEngineCallbacks callbacks) {
                  // Runs again for each rebuild of the engine and replaces the pointer; a test
                  // that needs the old engine has to keep it beforehand.
                  orchestrator = std::make_shared<FakeOrchestrator>(std::move(callbacks));
                  return std::shared_ptr<SyncOrchestrator>(orchestrator);
              }),
          })
    {
        // Builds the engine right away, so `orchestrator` is set once the constructor ends.
        container.read(syncServiceProvider);
    }
};

// Lets the steps deferred by the engine's callbacks run. Without it the notifiers still hold their
// former values.
void settle()
{
    QCoreApplication::processEvents();
}

TEST(ServiceProvidersTest, OverridesTheyNeedAreMissingOutsideTheirContainer)
{
    Container bare;
    EXPECT_EQ(failureOf(bare, appPrefsProvider), QStringLiteral("appPrefsProvider must be overridden in main"));
    // Unwraps the cause to check its type. If the read does not throw, nothing is thrown again and
    // the expectation fails.
    EXPECT_THROW(
        {
            try {
                bare.read(appPrefsProvider);
            } catch (const ProviderException& e) {
                std::rethrow_exception(e.cause());
            }
        },
        UnimplementedError);
    EXPECT_EQ(failureOf(bare, dekProvider),
              QStringLiteral("dekProvider: kein DEK außerhalb der Sitzung – wird nur im Session-Container per Override "
                             "gesetzt (Session-Scope-Redesign). Krypto lebt ausschließlich in-session."));
    // The encryption service depends on the key; the cause that comes out is the key provider's
    // own error.
    EXPECT_TRUE(failureOf(bare, dataEncryptionServiceProvider).startsWith(QStringLiteral("dekProvider:")));

    Container session({isSessionContainerProvider.overrideWithValue(true)});
    // The two misuses are opposites: a root-shared provider read in a session without the root's
    // value, and a session-only provider read outside a session.
    EXPECT_EQ(failureOf(session, syncRelayProvider), rootSharedMisuse(QStringLiteral("syncRelayProvider")));
    EXPECT_EQ(failureOf(bare, syncConnectivityProvider), sessionOnlyMisuse(QStringLiteral("syncConnectivityProvider")));
}

TEST(ServiceProvidersTest, AStatusReachesTheNotifierAfterTheCurrentWorkAndOnlyFromTheCurrentEngine)
{
    auto relay = std::make_shared<SyncMessageRelay>();
    Session session(relay);
    // A copy, so these stay the first engine's callbacks after the engine is replaced further
    // down.
    auto callbacks = session.orchestrator->callbacks;

    // Not built yet: only the relay keeps it; a later build starts from it.
    callbacks.onStatus(SyncStatus::syncing);
    settle();
    // Has to come before the first read, which would itself build the notifier.
    EXPECT_FALSE(session.container.exists(syncStatusProvider));
    EXPECT_EQ(relay->status(), SyncStatus::syncing);
    EXPECT_EQ(session.container.read(syncStatusProvider), SyncStatus::syncing);

    callbacks.onStatus(SyncStatus::synced);
    EXPECT_EQ(relay->status(), SyncStatus::synced);
    EXPECT_EQ(session.container.read(syncStatusProvider), SyncStatus::syncing);  // not yet
    settle();
    EXPECT_EQ(session.container.read(syncStatusProvider), SyncStatus::synced);

    const SyncEnvelopeVersion version{2, QStringLiteral("17"), {}, QStringLiteral("1.1.0"), QStringLiteral("1.3.0")};
    // Builds the notifier before the report, so the version seen later arrived through the
    // callback and not from a build that read the relay.
    EXPECT_EQ(session.container.read(serverEnvelopeVersionProvider), std::nullopt);
    callbacks.onEnvelopeVersion(version);
    settle();
    EXPECT_EQ(session.container.read(serverEnvelopeVersionProvider), version);

    // The engine was rebuilt before the deferred step ran: the old engine's report stays in the
    // relay only; the old engine was disposed.
    const auto oldOrchestrator = session.orchestrator;
    // The order is the point: the report is deferred, the engine is replaced, and only then does
    // the loop turn. The relay already has the error, while the notifier keeps "synced".
    callbacks.onStatus(SyncStatus::error);
    session.container.invalidate(syncServiceProvider);
    // Makes sure a new engine exists before the deferred step runs.
    session.container.read(syncServiceProvider);
    settle();
    EXPECT_TRUE(oldOrchestrator->disposed);
    EXPECT_EQ(relay->status(), SyncStatus::error);
    EXPECT_EQ(session.container.read(syncStatusProvider), SyncStatus::synced);
}

TEST(ServiceProvidersTest, ANewSessionStartsWithTheLastStatusUnlessTheRelayWasReset)
{
    auto relay = std::make_shared<SyncMessageRelay>();
    {
        Session first(relay);
        // Reported but not settled: the session ends with both steps pending, so the second
        // session can know these values from the relay alone.
        first.orchestrator->callbacks.onStatus(SyncStatus::syncedWithErrors);
        first.orchestrator->callbacks.onEnvelopeVersion(SyncEnvelopeVersion{});
    }
    settle();  // the deferred steps of a disposed session do nothing
    {
        Session second(relay);
        EXPECT_EQ(second.container.read(syncStatusProvider), SyncStatus::syncedWithErrors);
        EXPECT_EQ(second.container.read(serverEnvelopeVersionProvider), SyncEnvelopeVersion{});
    }
    // Done before the third session is built, because the notifiers take their first value from
    // the relay when they are built.
    relay->reset();  // an account switch
    Session third(relay);
    EXPECT_EQ(third.container.read(syncStatusProvider), SyncStatus::offline);
    EXPECT_EQ(third.container.read(serverEnvelopeVersionProvider), std::nullopt);
}

TEST(ServiceProvidersTest, LastLocalSyncIsReadAgainOnEveryStatusChange)
{
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    // Not an ISO 8601 text, so the provider gives none instead of failing.
    kv->values.insert("lastLocalSyncAt", "kein Datum");
    auto prefs = std::make_shared<AppPrefs>(kv);
    Container root({appPrefsProvider.overrideWithValue(prefs)});
    EXPECT_EQ(root.read(lastLocalSyncAtProvider), std::nullopt);

    // Written by the engine during a run: seen with the next status.
    sorvantik::test::waitFor(prefs->write(PrefKeys::lastLocalSyncAt, QStringLiteral("2025-03-02T08:00:00Z")));
    // Writing the preference alone does not refresh the provider; the value read before stays
    // until the status changes.
    EXPECT_EQ(root.read(lastLocalSyncAtProvider), std::nullopt);
    root.notifier(syncStatusProvider)->report(SyncStatus::synced);
    EXPECT_EQ(root.read(lastLocalSyncAtProvider), Instant::parseIso("2025-03-02T08:00:00Z"));
}

TEST(ServiceProvidersTest, ANewDatabaseClearsTheFaultAndTheOldOneIsClosed)
{
    // Set up before the invalidation, so that the disposal message is captured.
    test::LogCapture capture;
    Container root;
    const auto health = root.read(localDatabaseHealthProvider);
    const auto first = root.read(tableAccessProvider);
    // Both providers lead to one object; the cast brings the pointers to a common type for the
    // comparison.
    EXPECT_EQ(std::static_pointer_cast<DatabaseResource>(first), root.read(databaseProvider));
    // Marked before the signal is connected, so the counter starts with the fault already set and
    // the single change counted later is its clearing.
    health->markFault();
    int faultChanges = 0;
    QObject::connect(health.get(), &DatabaseHealth::faultChanged, [&] { ++faultChanges; });

    root.invalidate(tableAccessProvider);
    // Checked before the next read: the old database is disposed by the invalidation itself, even
    // though `first` still refers to it.
    EXPECT_TRUE(test::LogCapture::lines().contains(
        QStringLiteral("D [db] Datenbank-Provider wird entsorgt – schließe Verbindung")));
    const auto second = root.read(tableAccessProvider);
    EXPECT_NE(second, first);
    EXPECT_EQ(health->fault(), std::nullopt);
    EXPECT_EQ(faultChanges, 1);
    // The health object outlives the database: the new one reports into the same object, so
    // listeners stay connected.
    EXPECT_EQ(&second->health(), health.get());
    EXPECT_EQ(std::static_pointer_cast<DatabaseResource>(second), root.read(databaseProvider));
    // The local preferences follow the new database.
    const auto localPrefs = root.read(localPrefsStoreProvider);
    root.invalidate(tableAccessProvider);
    EXPECT_NE(root.read(localPrefsStoreProvider), localPrefs);
}

}  // namespace
}  // namespace sorvantik
