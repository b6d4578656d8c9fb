#include "app/core/database/tests/database_fixture.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync_providers.h"
#include "app/core/services/sync/db_sync_clock.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/container.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const Instant kNow = Instant::parseIso("2025-03-01T10:00:00Z");

// The root's clock and watermarks over the database object the root holds now.
class SyncRootProvidersTest : public test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        current = borrow(mainDatabase());
        test::waitFor(prefs->write(PrefKeys::syncClientId, QStringLiteral("device-9")));
        root = std::make_unique<Container>(std::vector<Override>{
            tableAccessProvider.overrideWith([this](Ref&) { return current; }),
            appPrefsProvider.overrideWithValue(prefs),
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        });
    }
    void TearDown() override
    {
        root.reset();
        DatabaseTest::TearDown();
    }

    static std::shared_ptr<AppDatabase> borrow(AppDatabase& database)
    {
        return std::shared_ptr<AppDatabase>(&database, [](AppDatabase*) {});
    }

    std::shared_ptr<AppDatabase> current;
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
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

    test::waitFor(syncClock->learnServerTime(kNow.minus(std::chrono::hours(1)), kNow, kNow));
    // What the boot chain reads for its checks.
    EXPECT_EQ(test::waitFor(root->read(syncClockProvider)->lastServerTime()), kNow.minus(std::chrono::hours(1)));

    const auto marks = root->read(syncWatermarksProvider);
    test::waitFor(marks->setLastLocalSync(kNow));
    EXPECT_EQ(root->read(lastLocalSyncAtProvider), kNow);
}

TEST_F(SyncRootProvidersTest, ANewDatabaseObjectGivesNewStores)
{
    const auto firstClock = root->read(syncClockProvider);
    const auto firstMarks = root->read(syncWatermarksProvider);
    EXPECT_EQ(root->read(syncClockProvider), firstClock);

    current = borrow(mainDatabase());
    root->invalidate(tableAccessProvider);
    EXPECT_NE(root->read(syncClockProvider), firstClock);
    EXPECT_NE(root->read(syncWatermarksProvider), firstMarks);
}

}  // namespace
}  // namespace sorvantik
