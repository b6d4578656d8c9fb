/*
 * Checks what RestoreSeeder does to a restored copy before it takes the place of the live
 * database: its rows are queued again in the outbox, and its clock is merged with that of the live
 * device. Each test fills the copy, sets clocks with setClock(), reads the live clock with
 * readDeviceClock() or takes a blank one, and calls seed() with both. The results are read from
 * the copy, through count() and queued(), while db() stays the live side. Clock values are in
 * microseconds, whereas kNowMs is in milliseconds, hence the factor 1000.
 */
#include "app/core/services/sync/restore_seeder.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"

#include "app/core/services/sync/tests/sync_test_rows.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

constexpr qint64 kNowMs = 1'772'352'000'000;  // 2026-03-01T08:00:00Z

// The live database (main) and a restored copy opened beside it.
class RestoreSeederTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        setSqliteNowMs(kNowMs);
        // A borrowed pointer: detachedDatabase() returns a reference, and nothing here deletes the
        // database.
        restored = &detachedDatabase(pathIn(QStringLiteral("restored.sqlite")));
        test::waitFor(restored->ensureOpen());
    }

    void run(AppDatabase& database, const QString& sql) { test::waitFor(database.execute(sql)); }
    // Reads from the restored copy; integer() of the base class asks the live database. The query
    // must give one integer, since std::get throws on another type.
    qint64 count(const QString& sql)
    {
        const SqlRows rows = test::waitFor(restored->select(sql));
        return std::get<qint64>(rows.first().at(0));
    }
    // The two counters are fixed, so a clock set here reads back as floor (wallUs, 5) and seen
    // (seenUs, 1). server_seen_us lies 1000 µs before the wall time, which lets a test tell from
    // that column whose clock it came from.
    void setClock(AppDatabase& database, qint64 wallUs, qint64 seenUs, qint64 offsetUs, qint64 ack)
    {
        run(database, QStringLiteral("UPDATE sync_hlc SET wall_us = %1, counter = 5, seen_wall_us = %2, seen_counter "
                                     "= 1, offset_us = %3, server_seen_us = %4, conflict_ack_seq = %5 WHERE id = 1")
                          .arg(wallUs)
                          .arg(seenUs)
                          .arg(offsetUs)
                          .arg(wallUs - 1000)
                          .arg(ack));
    }
    // The queued outbox rows as (table, record id, wall, counter), in outbox order.
    QList<std::tuple<QString, QString, qint64, qint64>> queued()
    {
        QList<std::tuple<QString, QString, qint64, qint64>> rows;
        for (const SqlRow& row : test::waitFor(restored->select(QStringLiteral(
                 "SELECT table_name, record_id, capture_wall_us, capture_counter, operation_type, changed_fields "
                 "FROM sync_mutations_log ORDER BY capture_wall_us, capture_counter")))) {
            // Operation and field list are checked here for each row and not returned: a seeded
            // row has to be a full insert, whatever the test looks at besides.
            EXPECT_EQ(std::get<QString>(row.at(4)), QStringLiteral("INSERT"));
            EXPECT_EQ(std::get<QString>(row.at(5)), QStringLiteral("*"));
            rows.append({std::get<QString>(row.at(0)), std::get<QString>(row.at(1)), std::get<qint64>(row.at(2)),
                         std::get<qint64>(row.at(3))});
        }
        return rows;
    }

    AppDatabase* restored = nullptr;
    RestoreSeeder seeder;
};

TEST_F(RestoreSeederTest, EveryRestoredRowIsQueuedParentsFirstAfterBothClocks)
{
    for (int c = 0; c < 3; ++c) {
        // Written through the ordinary upsert, as local changes of the copy. What this leaves in
        // the outbox must not show up beside the seeded rows later.
        test::waitFor(restored->run(
            upsertOf(QStringLiteral("school_classes"), test::syncClassRow(QStringLiteral("c%1").arg(c)))));
    }
    for (int s = 0; s < 40; ++s) {
        test::waitFor(restored->run(upsertOf(QStringLiteral("students"),
                                             test::syncStudentRow(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')),
                                                                  QStringLiteral("c%1").arg(s % 3)))));
    }
    // The backup's own pending work, counters and notices go; debts and field clocks stay.
    run(*restored, QStringLiteral("INSERT INTO sync_debt_counts VALUES ('rebuild_dropped', 'students', 2)"));
    run(*restored, QStringLiteral("INSERT INTO sync_pending_notices VALUES ('replaced', 'students', 's01')"));
    run(*restored, QStringLiteral("INSERT INTO sync_import_debts (table_name, record_id, reason, missing_parents, "
                                  "build) VALUES ('grades', 'g1', 'parents_missing', '[]', 'b')"));
    // The server knew a student the backup lacks, and one this device saw deleted.
    run(*restored, QStringLiteral("INSERT INTO sync_field_clocks (table_name, record_id, clocks_json) VALUES "
                                  "('students', 'gone', '{\"seat\":\"x\"}'), ('students', 'dead', '{\"*\":\"x\"}')"));
    const qint64 restoredFloor = kNowMs * 1000 + 5'000'000;
    // Set after the rows above are written, so that none of those writes can move the clock away
    // from these values.
    setClock(*restored, restoredFloor, restoredFloor - 10, 7, 3);
    // The live device has gone further than the backup.
    const qint64 liveFloor = restoredFloor + 60'000'000;
    setClock(*db(), liveFloor, liveFloor - 10, 42, 9);
    // Read before seeding, as seed() gets the live clock as a value and not the live database.
    const DeviceClock live = test::waitFor(readDeviceClock(*db()));
    EXPECT_EQ(live.floor, (Tick{liveFloor, 5}));

    // 3 classes, 40 students and the orphan 'gone' make 44. 'dead' is not counted: its field clock
    // has the key '*', the mark of a deleted record, and queuing it would bring the student back.
    EXPECT_EQ(test::waitFor(seeder.seed(*restored, live)), 44);

    const auto rows = queued();
    ASSERT_EQ(rows.size(), 44);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString table = std::get<0>(rows[i]);
        EXPECT_EQ(table, i < 3 ? QStringLiteral("school_classes") : QStringLiteral("students")) << i;
        const Tick stamp{std::get<2>(rows[i]), std::get<3>(rows[i])};
        // The live floor is 60 s ahead of the restored one, so a stamp that merely followed the
        // copy's own clock would fail here.
        EXPECT_TRUE(stamp.isAfter(Tick{liveFloor, 5})) << i;
        if (i > 0) {
            // The query already sorts by stamp, so this comparison proves that no two rows share
            // one. That parents come first is proved by the table check above.
            EXPECT_TRUE(stamp.isAfter(Tick{std::get<2>(rows[i - 1]), std::get<3>(rows[i - 1])})) << i;
        }
    }
    EXPECT_EQ(std::get<1>(rows.last()), QStringLiteral("gone")) << "the orphan comes after every present row";

    const DeviceClock after = test::waitFor(readDeviceClock(*restored));
    // Offset and acknowledged conflict come from the live device (42 and 9), not from the backup
    // (7 and 3).
    EXPECT_EQ(after.offsetUs, 42);
    EXPECT_EQ(after.conflictAckSeq, 9);
    EXPECT_EQ(after.serverSeenUs, liveFloor - 1000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_debt_counts")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_pending_notices")), 0);
    // The import debt and both field clocks outlive the seeding, the one of 'dead' included;
    // without it the deletion would no longer be known.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_import_debts")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_field_clocks")), 2);
}

TEST_F(RestoreSeederTest, ANewerRestoredClockKeepsItsFloorAndAnEmptyCopyQueuesNothing)
{
    const qint64 restoredFloor = kNowMs * 1000 + 90'000'000;
    setClock(*restored, restoredFloor, restoredFloor, 7, 3);
    // The live clock is 50 s behind the restored one, the reverse of the test before.
    setClock(*db(), restoredFloor - 50'000'000, restoredFloor - 50'000'000, 42, 9);

    EXPECT_EQ(test::waitFor(seeder.seed(*restored, test::waitFor(readDeviceClock(*db())))), 0);
    const DeviceClock after = test::waitFor(readDeviceClock(*restored));
    // The higher floor wins, and since nothing was queued no stamp was drawn: the counter is still
    // 5. Offset and acknowledgement below are the live values all the same, although that clock is
    // older.
    EXPECT_EQ(after.floor, (Tick{restoredFloor, 5}));
    EXPECT_EQ(after.seen, (Tick{restoredFloor, 1}));
    EXPECT_EQ(after.offsetUs, 42);
    EXPECT_EQ(after.conflictAckSeq, 9);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(RestoreSeederTest, AMissingClockRowRollsEverythingBack)
{
    test::waitFor(restored->run(upsertOf(QStringLiteral("school_classes"), test::syncClassRow(QStringLiteral("c1")))));
    // Taken before the clock row is removed, as the state that the failed seeding has to leave
    // behind.
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log"));
    // The clock row is guarded against deletion; a broken file lacks it all the same.
    run(*restored, QStringLiteral("DROP TRIGGER IF EXISTS tr_sync_hlc_pin"));
    try {
        run(*restored, QStringLiteral("DELETE FROM sync_hlc"));
    } catch (const std::exception&) {
        GTEST_SKIP() << "the clock row cannot be removed here";
    }
    // A blank clock is enough, because seeding has to fail on the missing row of the copy.
    DeviceClock live;
    EXPECT_THROW(
        {
            try {
                test::waitFor(seeder.seed(*restored, live));
            } catch (const StateError& error) {
                // EXPECT_THROW looks at the type alone, so the text is checked inside and the
                // error thrown on for the macro to see.
                EXPECT_EQ(error.message(), QStringLiteral("Die Zeile der Uhr (sync_hlc) fehlt."));
                throw;
            }
        },
        StateError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), before);
}

}  // namespace
