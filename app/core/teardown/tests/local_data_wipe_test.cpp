/*
 * Checks the wipe of local data against a seeded database: what survives it, how it rolls back,
 * how it waits for a restore section, and how a faulted database is replaced. The last test covers
 * clearLocalData, which also discards the file deliveries. The fixture's fakes count calls and can
 * be told to fail or to block, so the tests can see side effects outside the database.
 */
#include "app/core/database/schema_entities.h"
#include "app/core/database/tables/tests/schema_constraint_cases.h"
#include "app/core/teardown/local_data_wipe.h"
#include "app/core/teardown/tests/teardown_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::TeardownTest;

// A database of the current schema holding one row of every table, a clock that has seen the
// server, and the read-only switch on.
class LocalDataWipeTest : public TeardownTest
{
protected:
    // Writes have to be armed before seeding. The clock gets distinctive values in each column the
    // first test checks, so a kept value can be told from a reset one, and the read-only switch is
    // set last, after the seed has been written.
    void SetUp() override
    {
        TeardownTest::SetUp();
        const auto db = database();
        db->armWrites();
        auto seed = [](DbScope& scope) -> QCoro::Task<void> {
            for (const char* statement : test::kConstraintSeed) {
                co_await scope.execute(QString::fromUtf8(statement));
            }
            co_await scope.execute(QStringLiteral(
                "UPDATE sync_hlc SET wall_us = 1765000000000000, counter = 42, offset_us = -7, server_seen_us = "
                "1765000000000001, watermark = '1765000000000001-0003', conflict_ack_seq = 9 WHERE id = 1"));
        };
        test::waitFor(db->runWithoutOutbox(seed));
        test::waitFor(db->execute(QStringLiteral("UPDATE sync_context SET is_readonly = 1")));
    }

    // The query must return at least one row and name its column n.
    qint64 integer(const QString& sql)
    {
        return test::waitFor(database()->select(sql)).first().integer(QStringLiteral("n"));
    }
    qint64 rows(const QString& table) { return integer(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table); }
};

TEST_F(LocalDataWipeTest, OnlyTheClockAndTheContextKeepARowAndTheClockKeepsItsTime)
{
    // Guards against an empty seed: without a logged mutation, the later check that this table is
    // empty would prove nothing.
    ASSERT_GT(rows(QStringLiteral("sync_mutations_log")), 0);
    test::waitFor(clearLocalTables(root(), rootDatabase(root())));

    for (const SchemaEntity& table : allTables()) {
        const bool kept = table.name == QStringLiteral("sync_context") || table.name == QStringLiteral("sync_hlc");
        EXPECT_EQ(rows(table.name), kept ? 1 : 0) << table.name.toStdString();
    }
    const SqlRow clock = test::waitFor(database()->select(QStringLiteral("SELECT * FROM sync_hlc"))).first();
    EXPECT_EQ(clock.integer(QStringLiteral("wall_us")), 1765000000000000);
    EXPECT_EQ(clock.integer(QStringLiteral("counter")), 42);
    EXPECT_EQ(clock.integer(QStringLiteral("offset_us")), -7);
    // What came from the server is forgotten: the last seen time and the watermark become null and
    // the acknowledged sequence falls from 9 to 0, while the local time, counter and offset stay.
    EXPECT_FALSE(clock.optionalInteger(QStringLiteral("server_seen_us")));
    EXPECT_FALSE(clock.optionalText(QStringLiteral("watermark")));
    EXPECT_EQ(clock.integer(QStringLiteral("conflict_ack_seq")), 0);
    // The sum covers both switches at once: is_readonly was seeded as 1, so 0 shows that it was
    // reset and that no syncing mark was left behind.
    EXPECT_EQ(integer(QStringLiteral("SELECT is_readonly + is_syncing AS n FROM sync_context")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT foreign_keys AS n FROM pragma_foreign_keys")), 1);
    EXPECT_TRUE(database()->isSealed());
    EXPECT_EQ(closer->wipeGeneration, 1);
    EXPECT_EQ(toasts->withdrawAlls, 1);
}

TEST_F(LocalDataWipeTest, AFailedWipeUndoesItselfAndTurnsForeignKeysBackOn)
{
    // The trigger fires once per deleted row, so it needs the seeded student to make the wipe
    // fail.
    test::waitFor(database()->execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_wipe BEFORE DELETE ON students BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")));
    EXPECT_THROW(test::waitFor(wipeAllLocalTables(database())), std::exception);
    // SQLite ignores a change of foreign_keys inside an open transaction, so the setting has to be
    // restored outside it, on the failure path as well.
    EXPECT_EQ(integer(QStringLiteral("SELECT foreign_keys AS n FROM pragma_foreign_keys")), 1);
    EXPECT_EQ(integer(QStringLiteral("SELECT is_syncing AS n FROM sync_context")), 0);
    EXPECT_EQ(rows(QStringLiteral("students")), 1);
    // Both classes still being there shows that the rollback covers other tables and not just the
    // one whose deletion was refused.
    EXPECT_EQ(rows(QStringLiteral("school_classes")), 2);
    EXPECT_TRUE(database()->isSealed());
}

TEST_F(LocalDataWipeTest, AWipeDuringARestoreSectionWaitsForItsEnd)
{
    closer->restoring = true;
    // The task is kept without being awaited, since QCoro tasks start running when called;
    // awaiting it here would block the test before the restore section could end.
    auto wiping = clearLocalTables(root(), rootDatabase(root()));
    // The condition never becomes true, so this only gives the wipe time to go ahead wrongly
    // before the checks that nothing has happened.
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(closer->wipeGeneration, 0);
    EXPECT_EQ(rows(QStringLiteral("students")), 1);
    closer->restoring = false;
    test::waitFor(std::move(wiping));
    EXPECT_EQ(closer->wipeGeneration, 1);
    EXPECT_EQ(rows(QStringLiteral("students")), 0);
}

TEST_F(LocalDataWipeTest, AFaultedDatabaseIsRemovedAndItsProviderRenewed)
{
    // Holding the old instance also keeps its address in use, so the later inequality cannot fail
    // merely because a new object landed in the same place.
    const auto faulted = database();
    faulted->health().markFault(LocalDbFault::schemaMismatch);
    test::waitFor(clearLocalTables(root(), rootDatabase(root())));
    // Checked before database() is called again, because that call can already create the
    // replacement file.
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    const auto renewed = database();
    EXPECT_NE(renewed, faulted);
    EXPECT_FALSE(renewed->health().fault());
    // The next reader gets a fresh database of the current schema.
    renewed->armWrites();
    EXPECT_EQ(rows(QStringLiteral("students")), 0);
    // The clock row comes with the fresh schema; no seed has been written to this database.
    EXPECT_EQ(rows(QStringLiteral("sync_hlc")), 1);
}

TEST_F(LocalDataWipeTest, ForAnAccountSwitchTheDeliveriesGoWhateverBecameOfTheTables)
{
    // Only the deliveries fail: that failure is passed on, the tables are empty.
    deliveries->failing = true;
    EXPECT_THROW(test::waitFor(clearLocalData(root(), rootDatabase(root()))), StateError);
    EXPECT_EQ(rows(QStringLiteral("students")), 0);

    // The tables fail: the deliveries are discarded all the same and the table failure is passed on.
    deliveries->failing = false;
    const DatabaseGetter missing = []() -> std::shared_ptr<AppDatabase> {
        throw StateError(QStringLiteral("keine Datenbank"));
    };
    // Caught by hand because the message matters: it shows that the failure comes from the missing
    // database and not from the deliveries, which can throw a StateError too.
    try {
        test::waitFor(clearLocalData(root(), missing));
        ADD_FAILURE() << "the table failure is passed on";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("keine Datenbank"));
    }
    // One discard for each of the two calls, counting the one that failed.
    EXPECT_EQ(deliveries->discards, 2);
}

}  // namespace
}  // namespace sorvantik
