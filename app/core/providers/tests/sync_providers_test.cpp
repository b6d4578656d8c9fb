/*
 * Runs the sync providers against a real test database, with time, preferences and network held by
 * test objects. The fixture builds a root container whose table access, preferences and clock are
 * overridden, and the tests read the sync clock and watermarks from it. The last test adds a
 * session container that is handed the root's relay, clock and watermarks as values, so what the
 * engine does in the session can be seen through the root. The shared pointer to the database is a
 * fixture field that the overrides read when they run, which lets a test swap it.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/container.h"
#include "tests/support/in_memory_key_value_store.h"
#include "app/core/providers/core_providers.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_sync_connectivity.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const Instant kNow = Instant::parseIso("2025-03-01T10:00:00Z");

// The root's clock and watermarks over the database object the root holds now.
class SyncRootProvidersTest : public test::DatabaseTest
{
protected:
    // The base fixture comes first because the database is borrowed from it. The client id is in
    // the preferences before the container exists, so a sync clock built later finds device-9.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        current = borrow(mainDatabase());
        test::waitFor(prefs->write(PrefKeys::syncClientId, QStringLiteral("device-9")));
        // Table access is overridden with a function and not with a value: it reads the field anew
        // each time the provider is built, so a swapped pointer is picked up after an invalidate.
        root = std::make_unique<Container>(std::vector<Override>{
            tableAccessProvider.overrideWith([this](Ref&) { return current; }),
            appPrefsProvider.overrideWithValue(prefs),
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        });
    }
    void TearDown() override
    {
        // The container goes before the base fixture takes the database down. What it built holds
        // only borrowed pointers, which do not keep the database alive.
        root.reset();
        DatabaseTest::TearDown();
    }

    // The deleter does nothing because the fixture owns the database. The handle is valid only as
    // long as the fixture's database is.
    static std::shared_ptr<AppDatabase> borrow(AppDatabase& database)
    {
        return std::shared_ptr<AppDatabase>(&database, [](AppDatabase*) {});
    }

    std::shared_ptr<AppDatabase> current;
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    // Time stands at kNow until a test moves it, so the expectations can compare instants exactly.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(kNow);
    std::unique_ptr<Container> root;
};

TEST_F(SyncRootProvidersTest, TheClockIsTheDevicesOverTheDatabaseAndWhatItLearnsIsReadBack)
{
    const auto syncClock = root->read(syncClockProvider);
    ASSERT_NE(std::dynamic_pointer_cast<DbSyncClock>(syncClock), nullptr);
    EXPECT_EQ(syncClock->clientId(), QStringLiteral("device-9"));
    EXPECT_EQ(syncClock->now(), kNow);
    EXPECT_EQ(test::waitFor(syncClock->lastServerTime()), std::nullopt);

    // The learned server time is 09:00Z while the device says 10:00Z. The hour between them shows
    // that the value read back is the server's and not the device's own now.
    test::waitFor(syncClock->learnServerTime(kNow.minus(std::chrono::hours(1)), kNow, kNow));
    // What the boot chain reads for its checks.
    EXPECT_EQ(test::waitFor(root->read(syncClockProvider)->lastServerTime()), kNow.minus(std::chrono::hours(1)));

    // The test waits for the write before it reads lastLocalSyncAtProvider for the first time, so
    // this checks the value the provider starts with, not a later update.
    const auto marks = root->read(syncWatermarksProvider);
    test::waitFor(marks->setLastLocalSync(kNow));
    EXPECT_EQ(root->read(lastLocalSyncAtProvider), kNow);
}

TEST_F(SyncRootProvidersTest, ANewDatabaseObjectGivesNewStores)
{
    // Both first objects are held until the test ends. While they live, no new object can get
    // their address, so the pointer comparisons below cannot mistake a new store for an old one.
    const auto firstClock = root->read(syncClockProvider);
    const auto firstMarks = root->read(syncWatermarksProvider);
    // Without an invalidate a second read gives the same object. Only this makes the inequality
    // further down meaningful.
    EXPECT_EQ(root->read(syncClockProvider), firstClock);

    current = borrow(mainDatabase());
    // Assigning the field does not reach what the container has already built. The invalidate
    // makes the override run again, and the clock and watermarks that depend on it are rebuilt.
    root->invalidate(tableAccessProvider);
    EXPECT_NE(root->read(syncClockProvider), firstClock);
    EXPECT_NE(root->read(syncWatermarksProvider), firstMarks);
}

// Answers every request with an empty page that moves the watermark.
class EmptyPages final : public SyncGateway
{
public:
    // Records the envelope before it answers, so the list keeps the requests in the order they
    // were sent. The answer is the same for each call and holds no records, only the time, the
    // watermark e1:1 and its epoch.
    QCoro::Task<SyncPushOutcome> push(SyncRequest request) override
    {
        bodies.append(request.envelope);
        co_return SyncAccepted{SyncResponse{
            SyncRecordJson{{"server_timestamp", kNow.toIso().toStdString()}, {"watermark", "e1:1"}, {"epoch", "e1"}}}};
    }
    QList<SyncRecordJson> bodies;
};

TEST_F(SyncRootProvidersTest, TheSessionsEngineIsAssembledFromItsPartsAndFeedsStatusAndQuarantine)
{
    const auto gateway = std::make_shared<EmptyPages>();
    const auto journal = std::make_shared<QStringList>();
    // The relay, clock and watermarks are the root's own objects, passed on as values. If the
    // session built its own, the root's relay would not show the status this engine reports.
    Container session({
        isSessionContainerProvider.overrideWithValue(true),
        tableAccessProvider.overrideWith([this](Ref&) { return current; }),
        appPrefsProvider.overrideWithValue(prefs),
        clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        syncRelayProvider.overrideWithValue(root->read(syncRelayProvider)),
        syncClockProvider.overrideWithValue(root->read(syncClockProvider)),
        syncWatermarksProvider.overrideWithValue(root->read(syncWatermarksProvider)),
        dataEncryptionServiceProvider.overrideWithValue(std::make_shared<DataEncryptionService>(QByteArray(32, 'k'))),
        syncGatewayProvider.overrideWithValue(std::shared_ptr<SyncGateway>(gateway)),
        syncConnectivityProvider.overrideWithValue(test::scriptedSyncConnectivity(journal)),
    });
    const auto factory = session.read(syncOrchestratorFactoryProvider);
    // target gives a pointer only when the std::function holds exactly this function pointer type.
    // A lambda with the same signature would give null here.
    ASSERT_NE(factory.target<std::shared_ptr<SyncOrchestrator> (*)(Ref&, SyncEngineCallbacks)>(), nullptr);

    const auto engine = session.read(syncServiceProvider);
    EXPECT_EQ(session.read(syncPayloadFactoryProvider)->clock().clientId(), QStringLiteral("device-9"));
    test::waitFor(engine->performSync());
    // A fresh device pulls in full first, then exchanges with the watermark it got.
    ASSERT_EQ(gateway->bodies.size(), 2);
    EXPECT_TRUE(gateway->bodies[0]["watermark"].is_null());
    // The first envelope left before there was an answer, so its watermark is null. The gateway
    // then answered e1:1, and the second envelope sends that back.
    EXPECT_EQ(gateway->bodies[1]["watermark"], "e1:1");
    EXPECT_EQ(root->read(syncRelayProvider)->status(), SyncStatus::synced);
    // The relay is checked directly after the sync, but the session's status provider gets time to
    // catch up with it.
    EXPECT_TRUE(test::waitUntil([&] { return session.read(syncStatusProvider) == SyncStatus::synced; }));

    // The banner's notice follows the outbox's quarantine.
    EXPECT_TRUE(test::waitUntil([&] {
        // Read anew on each try, since the notice may still be loading. hasValue is tested first
        // so that the pointer behind it is not dereferenced while null.
        const AsyncValue<QuarantineNotice> notice = session.read(quarantineNoticeProvider);
        return notice.hasValue() && *notice.valueOrNull() == QuarantineNotice{QuarantineNone{}};
    }));
}

}  // namespace
}  // namespace sorvantik
