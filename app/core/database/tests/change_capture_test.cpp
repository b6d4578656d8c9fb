/*
 * Checks that writes to synchronised tables leave entries in sync_mutations_log, each stamped from
 * the clock row in sync_hlc. The fixture writes through transactions, which are captured, or
 * through runWithoutOutbox, which is not, and then reads the log and the clock back. Most tests
 * first store the parent rows without capture, so that the log starts empty and foreign keys
 * resolve. Entries are compared with the clock as it stands right after the write, so a test must
 * read both before it writes again.
 */
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/synced_records.h"

#include <QDateTime>

using namespace sorvantik;
using test::SyncSample;

namespace {

// The stamp has defaults so that an expected entry can leave it out; expectEntry checks the stamp
// against the clock row instead.
struct Entry
{
    QString table;
    QString recordId;
    QString operation;
    QString changedFields;
    qint64 wallUs = 0;
    qint64 counter = 0;
};

using Stamp = std::pair<qint64, qint64>;

class ChangeCaptureTest : public test::DatabaseTest
{
protected:
    // Returns the entries in the order they were written. Along the way it checks what holds for
    // every fresh entry: pending, never retried and without field captures. Each call therefore
    // repeats these checks for all entries still in the log.
    QList<Entry> outbox(AppDatabase& db)
    {
        QList<Entry> entries;
        const SqlRows rows = test::waitFor(
            db.select(QStringLiteral("SELECT table_name, record_id, operation_type, changed_fields, capture_wall_us, "
                                     "capture_counter, status, retry_count, field_captures FROM sync_mutations_log "
                                     "ORDER BY rowid")));
        for (const SqlRow& row : rows) {
            EXPECT_EQ(row.text(QStringLiteral("status")), QStringLiteral("pending"));
            EXPECT_EQ(row.integer(QStringLiteral("retry_count")), 0);
            EXPECT_EQ(row.optionalText(QStringLiteral("field_captures")), std::nullopt);
            entries.append({row.text(QStringLiteral("table_name")), row.text(QStringLiteral("record_id")),
                            row.text(QStringLiteral("operation_type")), row.text(QStringLiteral("changed_fields")),
                            row.integer(QStringLiteral("capture_wall_us")),
                            row.integer(QStringLiteral("capture_counter"))});
        }
        return entries;
    }

    // Needs the clock row to exist, since first() must not be called on an empty result. The test
    // that removes the row does not call this afterwards.
    Stamp clock(AppDatabase& db)
    {
        const SqlRows rows =
            test::waitFor(db.select(QStringLiteral("SELECT wall_us, counter FROM sync_hlc WHERE id = 1")));
        return {rows.first().integer(QStringLiteral("wall_us")), rows.first().integer(QStringLiteral("counter"))};
    }

    void clearOutbox(AppDatabase& db) { test::waitFor(db.remove(QStringLiteral("DELETE FROM sync_mutations_log"))); }

    // Runs one statement as a write of its own, like a repository would.
    void write(AppDatabase& db, const QString& sql, const QString& key)
    {
        // The lambda refers to sql and key by reference. That holds because waitFor blocks until
        // the transaction is over, while both are still alive.
        auto action = [&](DbScope& scope) -> QCoro::Task<void> {
            auto statement = scope.run(SqlStatement(StatementKind::custom, sql, {key}));
            co_await statement;
        };
        test::waitFor(db.transaction(action));
    }

    void insert(AppDatabase& db, const QString& table, const SyncRecordJson& record)
    {
        auto action = [&](DbScope& scope) { return test::insertRecord(scope, table, record); };
        test::waitFor(db.transaction(action));
    }

    // A class, a student and a checklist, written without capture.
    void insertParents(AppDatabase& db)
    {
        auto parents = [](DbScope& scope) -> QCoro::Task<void> {
            for (const SyncSample& sample : test::syncSamples()) {
                if (test::parentTables().contains(QLatin1String(sample.table))) {
                    auto inserted =
                        test::insertRecord(scope, QString::fromLatin1(sample.table), test::parseRecord(sample.record));
                    co_await inserted;
                }
            }
        };
        // Without capture these rows neither fill the log nor move the clock, so the caller's own
        // write is the first one to show up.
        test::waitFor(db.runWithoutOutbox(parents));
    }
};

QString keyColumn(const QString& table)
{
    return table == QLatin1String("app_settings") ? QStringLiteral("key") : QStringLiteral("id");
}

}  // namespace

TEST_F(ChangeCaptureTest, EveryInsertChangingUpdateAndDeleteOfEverySynchronisedTableLeavesOneStampedEntry)
{
    AppDatabase& db = mainDatabase();
    insertParents(db);
    Stamp previous = clock(db);
    // A failed ASSERT leaves this lambda but not the test. It keeps first() from running on an
    // empty list, but it also skips the clearing below, so one missing or extra entry can cause
    // further failures in later steps.
    const auto expectEntry = [&](const Entry& expected) {
        const QList<Entry> entries = outbox(db);
        ASSERT_EQ(entries.size(), 1);
        const Entry& entry = entries.first();
        EXPECT_EQ(entry.table, expected.table);
        EXPECT_EQ(entry.recordId, expected.recordId);
        EXPECT_EQ(entry.operation, expected.operation);
        EXPECT_EQ(entry.changedFields, expected.changedFields);
        const Stamp stamp{entry.wallUs, entry.counter};
        // The entry carries the clock row's stamp right after its tick, and stamps only rise.
        EXPECT_EQ(stamp, clock(db));
        EXPECT_GT(stamp, previous);
        previous = stamp;
        // Emptying the log after each step is what lets the next step expect exactly one entry.
        clearOutbox(db);
    };

    for (const SyncSample& sample : test::syncSamples()) {
        SCOPED_TRACE(sample.table);
        const QString table = QString::fromLatin1(sample.table);
        // The suffix keeps the new row apart from the parent rows already stored under the sample
        // keys; a sample keyed s1 is inserted as s1-cap.
        const QString key = test::keyOf(sample) + QStringLiteral("-cap");

        insert(db, table, test::withKey(sample, key));
        expectEntry({table, key, QStringLiteral("INSERT"), QStringLiteral("*")});

        write(db, QString::fromLatin1(sample.update), key);
        expectEntry({table, key, QStringLiteral("UPDATE"), QString::fromLatin1(sample.changedFields)});

        // Nothing but updated_at changes, or every column is set to what it holds: no entry, no tick.
        write(db, QStringLiteral("UPDATE %1 SET updated_at = updated_at + 1 WHERE %2 = ?").arg(table, keyColumn(table)),
              key);
        write(
            db,
            QString::fromLatin1(sample.update).replace(QStringLiteral("updated_at + 7"), QStringLiteral("updated_at")),
            key);
        EXPECT_TRUE(outbox(db).isEmpty());
        // The clock is checked along with the log, because a tick without an entry would go
        // unnoticed if only the log were read. previous still holds the stamp of the UPDATE above.
        EXPECT_EQ(clock(db), previous);

        write(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn(table)), key);
        expectEntry({table, key, QStringLiteral("DELETE"), QStringLiteral("*")});
    }
}

TEST_F(ChangeCaptureTest, AnInsertMovesTheClockToTheCorrectedDeviceTime)
{
    AppDatabase& db = mainDatabase();
    insertParents(db);
    // Five seconds in microseconds. At a device time of 1709294400000 ms the stamp becomes
    // 1709294405000000.
    const qint64 offsetUs = 5'000'000;
    test::waitFor(db.update(QStringLiteral("UPDATE sync_hlc SET offset_us = ?"), offsetUs));

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    insert(db, QStringLiteral("students"), test::withKey(test::syncSamples().at(1), QStringLiteral("s2")));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const auto [wallUs, counter] = clock(db);
    // The device time is read just before and just after the insert, and one millisecond of slack
    // on either side covers rounding in the conversion through a Julian day.
    EXPECT_GE(wallUs, (before - 1) * 1000 + offsetUs);
    EXPECT_LE(wallUs, (after + 1) * 1000 + offsetUs);
    // The device time is taken in whole milliseconds and the offset is a multiple of 1000, so no
    // microseconds are left over. The counter is 0 because the wall time moved forward from a
    // fresh clock.
    EXPECT_EQ(wallUs % 1000, 0);
    EXPECT_EQ(counter, 0);
}

TEST_F(ChangeCaptureTest, OneStatementChangingTenRowsStampsThemWithOneWallTimeAndCounters0To9)
{
    AppDatabase& db = mainDatabase();
    insertParents(db);
    auto pupils = [](DbScope& scope) -> QCoro::Task<void> {
        for (int i = 0; i < 10; ++i) {
            auto inserted = test::insertRecord(scope, QStringLiteral("students"),
                                               test::withKey(test::syncSamples().at(1), QStringLiteral("p%1").arg(i)));
            co_await inserted;
        }
    };
    // Stored without capture, so that the ten entries read later can only come from the single
    // UPDATE.
    test::waitFor(db.runWithoutOutbox(pupils));
    // A clock far behind the device time, so the statement's tick moves it forward.
    test::waitFor(db.update(QStringLiteral("UPDATE sync_hlc SET wall_us = 1000, counter = 17")));

    write(db, QStringLiteral("UPDATE students SET seat = 'enc:neu' WHERE id LIKE ?"), QStringLiteral("p%"));

    const QList<Entry> entries = outbox(db);
    ASSERT_EQ(entries.size(), 10);
    QStringList ids;
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries.at(i).wallUs, entries.first().wallUs);
        EXPECT_GT(entries.at(i).wallUs, 1000);
        // The first row moves the clock to the device time and resets the counter from 17 to 0.
        // SQLite keeps its notion of now fixed within one step of a statement, so the other nine
        // rows find an equal wall time and count on from 1 to 9.
        EXPECT_EQ(entries.at(i).counter, i);
        EXPECT_EQ(entries.at(i).changedFields, QStringLiteral(R"(["seat"])"));
        ids.append(entries.at(i).recordId);
    }
    // Sorted because the order in which the UPDATE visits the rows is not part of what is checked,
    // only that each row has its entry.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}));
}

TEST_F(ChangeCaptureTest, WritesWithoutOutboxAndRolledBackWritesLeaveNoEntryAndNoTick)
{
    AppDatabase& db = mainDatabase();
    // A recognisable stamp far in the past: a single tick would replace 42 with the present time,
    // so finding it unchanged proves that none happened.
    test::waitFor(db.update(QStringLiteral("UPDATE sync_hlc SET wall_us = 42, counter = 7")));

    auto everything = [](DbScope& scope) -> QCoro::Task<void> {
        auto inserted = test::insertSamples(scope);
        co_await inserted;
        for (const SyncSample& sample : test::syncSamples()) {
            auto updated = scope.update(QString::fromLatin1(sample.update), test::keyOf(sample));
            co_await updated;
        }
        // Children first, so no row goes by a cascade.
        for (auto it = test::syncSamples().crbegin(); it != test::syncSamples().crend(); ++it) {
            const QString table = QString::fromLatin1(it->table);
            auto removed = scope.remove(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn(table)),
                                        test::keyOf(*it));
            co_await removed;
        }
    };
    test::waitFor(db.runWithoutOutbox(everything));
    EXPECT_TRUE(outbox(db).isEmpty());
    EXPECT_EQ(clock(db), (Stamp{42, 7}));

    // The deletes above left the tables empty, so the same samples can be inserted again without
    // key conflicts. This time capture is on, and the throw comes after all rows have been
    // written.
    auto failing = [](DbScope& scope) -> QCoro::Task<void> {
        auto inserted = test::insertSamples(scope);
        co_await inserted;
        throw StateError(QStringLiteral("Abbruch"));
    };
    EXPECT_THROW(test::waitFor(db.transaction(failing)), StateError);
    // Entries and ticks belong to the same transaction as the rows, so the rollback takes all
    // three back together.
    EXPECT_TRUE(outbox(db).isEmpty());
    EXPECT_EQ(clock(db), (Stamp{42, 7}));
    EXPECT_EQ(test::waitFor(db.select(QStringLiteral("SELECT id FROM school_classes"))).size(), 0);
}

TEST_F(ChangeCaptureTest, TheClockRowCannotBeDeletedAndACaptureWithoutItFails)
{
    AppDatabase& db = mainDatabase();
    // Gives the exception's text, or an empty string if the task succeeds. An unexpected success
    // therefore fails the contains() checks instead of passing unnoticed.
    const auto failureOf = [](auto task) -> QString {
        try {
            test::waitFor(std::move(task));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    };
    EXPECT_TRUE(
        failureOf(db.remove(QStringLiteral("DELETE FROM sync_hlc"))).contains(QStringLiteral("sorvantik_uhr_bleibt")));
    // The row is still there with its initial stamp, so the refused delete changed nothing.
    EXPECT_EQ(clock(db), (Stamp{0, 0}));

    // Gone by other means: the guard dropped first.
    test::waitFor(db.execute(QStringLiteral("DROP TRIGGER tr_sync_hlc_pin")));
    test::waitFor(db.remove(QStringLiteral("DELETE FROM sync_hlc")));
    auto action = [](DbScope& scope) {
        return test::insertRecord(scope, QStringLiteral("school_classes"),
                                  test::parseRecord(test::syncSamples().at(0).record));
    };
    EXPECT_TRUE(failureOf(db.transaction(action)).contains(QStringLiteral("sorvantik_uhr_fehlt")));
    // A missing clock makes the whole write fail. If the class were stored without an entry, the
    // change would never reach the log, so neither the row nor an entry may remain.
    EXPECT_EQ(test::waitFor(db.select(QStringLiteral("SELECT id FROM school_classes"))).size(), 0);
    EXPECT_TRUE(outbox(db).isEmpty());
}
