/*
 * Runs the outbox over sync_mutations_log, the table that collects local changes until they are
 * synchronised. A row starts as pending, becomes failed with a retry time when its mutation is
 * rejected, and is quarantined at the third strike, from where only rearming brings it back.
 * Rejected rows of one record are folded into a single row, which keeps the capture time of each
 * field. Further tests cover enqueuing whole records, deleting synchronised rows and the two
 * streams that report changes and quarantine causes.
 */
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// The time is handed to the outbox as an argument, so retry times can be checked exactly and
// without waiting.
const Instant kNow = Instant::parseIso("2025-03-01T10:00:00Z");

class DbSyncOutboxTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        outbox = std::make_shared<DbSyncOutbox>(db());
    }

public:
    // An outbox row of record r1 of school_classes.
    void addRow(const QString& id, const QString& operation, const QString& fields, qint64 wall,
                const QString& status = QStringLiteral("pending"), qint64 strikes = 0,
                std::optional<qint64> retryAt = std::nullopt, const QString& record = QStringLiteral("r1"))
    {
        // The capture counter is always 0 here, so the tick of a row is its wall value followed by
        // 0, as in [10,0].
        test::waitFor(db()->insert(
            QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                           "capture_wall_us, capture_counter, status, retry_count, next_retry_at) "
                           "VALUES (?, 'school_classes', ?, ?, ?, ?, 0, ?, ?, ?)"),
            id, record, operation, fields, wall, status, strikes, retryAt));
    }

    struct Row
    {
        QString id;
        QString operation;
        QString fields;
        qint64 wall;
        QString status;
        qint64 strikes;
        // Holds the stored JSON text, or an empty text where the column is NULL.
        QString fieldCaptures;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // Rowid order is the order of insertion, so a folded row stays in the place of the row it was
    // folded into.
    QList<Row> rows()
    {
        QList<Row> list;
        for (const SqlRow& row : test::waitFor(db()->select(
                 QStringLiteral("SELECT id, operation_type, changed_fields, capture_wall_us, status, retry_count, "
                                "IFNULL(field_captures, '') AS captures FROM sync_mutations_log ORDER BY rowid")))) {
            list.append(Row{row.text(QStringLiteral("id")), row.text(QStringLiteral("operation_type")),
                            row.text(QStringLiteral("changed_fields")), row.integer(QStringLiteral("capture_wall_us")),
                            row.text(QStringLiteral("status")), row.integer(QStringLiteral("retry_count")),
                            row.text(QStringLiteral("captures"))});
        }
        return list;
    }

    // All given rows are treated as parts of one mutation, m1, which is rejected as a whole for a
    // single reason. The rows are found through this map, so m1 itself need not exist in the
    // table.
    QList<QuarantinedMutation> reject(QList<QString> ids, const QString& reason = QStringLiteral("payload_schema"))
    {
        std::map<QString, QList<QString>> byMutation{{QStringLiteral("m1"), ids}};
        return test::waitFor(outbox->applyRejections(byMutation, kNow, {{QStringLiteral("m1"), reason}}));
    }

    std::shared_ptr<DbSyncOutbox> outbox;
};

TEST_F(DbSyncOutboxTest, ARejectionFoldsTheRejectedRowsIntoOneStrikingRowOfTheRecord)
{
    struct Case
    {
        const char* name;
        // The seeds call addRow through a reference to the base fixture, which C++ would refuse if
        // the method were protected.
        std::function<void(DbSyncOutboxTest&)> seed;
        QList<QString> rejected;
        QList<Row> expected;
        QList<QuarantinedMutation> quarantined;
    };
    const QList<Case> cases{
        {"three pending rows become the oldest one, failed once, with the newest operation",
         [](DbSyncOutboxTest& t) {
             // The oldest row, p1, survives with the operation and wall time of the newest, p3.
             // The fields are united in sorted order, and each keeps the tick of its own row: a
             // from 20, b from 10, c from 30.
             t.addRow("p1", "INSERT", R"(["b"])", 10);
             t.addRow("p2", "UPDATE", R"(["a"])", 20);
             t.addRow("p3", "DELETE", R"(["c"])", 30);
         },
         {"p1", "p2", "p3"},
         {{"p1", "DELETE", R"(["a","b","c"])", 30, "failed", 1, R"({"a":[20,0],"b":[10,0],"c":[30,0]})"}},
         {}},
        {"into the record's failed row, whose strikes grow; an unrejected pending row stays",
         [](DbSyncOutboxTest& t) {
             // A row that has already failed takes in the rejected one and goes from 1 strike to
             // 2. Its field x had no stored capture and gets the tick of f1, [5,0]. p5 was not
             // part of the mutation and stays as it was.
             t.addRow("f1", "UPDATE", R"(["x"])", 5, "failed", 1, 100);
             t.addRow("p4", "UPDATE", R"(["b"])", 40);
             t.addRow("p5", "UPDATE", R"(["z"])", 50);
         },
         {"p4"},
         {{"f1", "UPDATE", R"(["b","x"])", 40, "failed", 2, R"({"b":[40,0],"x":[5,0]})"},
          {"p5", "UPDATE", R"(["z"])", 50, "pending", 0, ""}},
         {}},
        {"a whole-row capture makes the fields \"*\"; the third strike quarantines",
         [](DbSyncOutboxTest& t) {
             // "*" covers every field, so x is absorbed and no captures per field are kept. Two
             // strikes plus this one make three, so the row is quarantined and also returned to
             // the caller with its reason.
             t.addRow("f1", "UPDATE", R"(["x"])", 5, "failed", 2, 100);
             t.addRow("p6", "INSERT", "*", 60);
         },
         {"p6"},
         {{"f1", "INSERT", "*", 60, "quarantined", 3, ""}},
         {{"school_classes", "r1", 3, QStringLiteral("payload_schema")}}},
        {"rows that no longer exist are skipped", [](DbSyncOutboxTest&) {}, {"gone"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use the same record and partly the same ids, so rows left by one case would be
        // folded into the next or collide with it.
        test::waitFor(db()->remove(QStringLiteral("DELETE FROM sync_mutations_log")));
        c.seed(*this);
        EXPECT_EQ(reject(c.rejected), c.quarantined);
        EXPECT_EQ(rows(), c.expected);
    }
}

TEST_F(DbSyncOutboxTest, AMutationWithoutListedRowsIsItsOwnOutboxRowAndFailsUntilItsRetryTime)
{
    // The three rows belong to different records, so rejecting m1 cannot fold the others into it.
    addRow(QStringLiteral("m1"), QStringLiteral("UPDATE"), QStringLiteral(R"(["a"])"), 10);
    addRow(QStringLiteral("q1"), QStringLiteral("UPDATE"), QStringLiteral(R"(["a"])"), 11,
           QStringLiteral("quarantined"), 3, std::nullopt, QStringLiteral("r2"));
    addRow(QStringLiteral("p1"), QStringLiteral("UPDATE"), QStringLiteral(R"(["a"])"), 12, QStringLiteral("pending"), 0,
           std::nullopt, QStringLiteral("r3"));
    // No rows are listed for m1, so the id of the mutation is taken as the id of the outbox row.
    test::waitFor(outbox->applyRejections({}, kNow, {{QStringLiteral("m1"), QStringLiteral("payload_schema")}}));

    const auto due = [&](Instant now) {
        QStringList ids;
        for (const OutboxEntry& entry : test::waitFor(outbox->dueEntries(10, now))) {
            ids.append(entry.id);
        }
        return ids;
    };
    // The first strike waits 5 minutes; quarantine is never due.
    EXPECT_EQ(due(kNow), QStringList{QStringLiteral("p1")});
    // Exactly at the end of the five minutes the row is due again, so the retry time itself counts
    // as reached.
    EXPECT_EQ(due(kNow.plus(std::chrono::minutes(5))), (QStringList{QStringLiteral("m1"), QStringLiteral("p1")}));
    // Failed m1 and quarantined q1 count as errors, pending p1 does not.
    EXPECT_EQ(test::waitFor(outbox->countOpenErrors()), 2);

    // Unlike the due entries, this list ignores status and retry time and so contains the
    // quarantined row too.
    const QList<OutboxEntry> all = test::waitFor(outbox->allEntries(nullptr));
    ASSERT_EQ(all.size(), 3);
    // The row was seeded without field captures; the rejection has filled them in from its own
    // tick.
    EXPECT_EQ(all.first(), (OutboxEntry{QStringLiteral("m1"), QStringLiteral("school_classes"), QStringLiteral("r1"),
                                        ColumnSet{QStringLiteral("a")}, Tick{10, 0},
                                        FieldCaptures{{QStringLiteral("a"), Tick{10, 0}}}}));
}

TEST_F(DbSyncOutboxTest, RearmReturnsTheQuarantinedRowsTheCallerAcceptsToPending)
{
    addRow(QStringLiteral("q1"), QStringLiteral("UPDATE"), QStringLiteral("*"), 10, QStringLiteral("quarantined"), 3);
    // The caller decides by cause. A refused row stays quarantined and is not included in the
    // returned number.
    EXPECT_EQ(test::waitFor(outbox->rearm([](QuarantineCause) { return false; })), 0);
    EXPECT_EQ(rows().first().status, QStringLiteral("quarantined"));

    EXPECT_EQ(test::waitFor(outbox->rearm([](QuarantineCause) { return true; })), 1);
    // Rearming also resets the strikes from 3 to 0, so the row again has all its attempts before
    // the next quarantine.
    EXPECT_EQ(rows(), (QList<Row>{{"q1", "UPDATE", "*", 10, "pending", 0, ""}}));
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE last_error IS NOT NULL OR "
                                     "next_retry_at IS NOT NULL")),
              0);
}

TEST_F(DbSyncOutboxTest, EnqueuedWritesAreWholeRowInsertsWithStrictlyIncreasingStamps)
{
    // The time is set once for all three records, so the order of the stamps may not depend on
    // time passing between the inserts.
    setSqliteNowMs(1'700'000'000'000);
    const QList<RecordRef> records{{QStringLiteral("c1"), QStringLiteral("school_classes")},
                                   {QStringLiteral("s1"), QStringLiteral("students")},
                                   {QStringLiteral("s2"), QStringLiteral("students")}};
    test::waitFor(outbox->enqueueAsWrites(nullptr, records));
    // An empty list must be accepted and add nothing, as the count of three below confirms.
    test::waitFor(outbox->enqueueAsWrites(nullptr, {}));

    const QList<OutboxEntry> entries = test::waitFor(outbox->allEntries(nullptr));
    ASSERT_EQ(entries.size(), 3);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].recordId, records[i].id);
        EXPECT_EQ(entries[i].tableName, records[i].table);
        // A missing field set means the whole row, the counterpart of "*" in the table.
        EXPECT_EQ(entries[i].changedFields, std::nullopt);
        if (i > 0) {
            // The ticks have to be strictly greater; equal ones would leave the order of two
            // writes open.
            EXPECT_GT(entries[i].tick, entries[i - 1].tick);
        }
    }
    // DISTINCT reduces the rows to one text only if all of them share the same operation and
    // status.
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT operation_type || ' ' || status FROM sync_mutations_log")),
              QStringList{QStringLiteral("INSERT pending")});
    EXPECT_TRUE(test::waitFor(outbox->hasEntries()));
}

TEST_F(DbSyncOutboxTest, MarkSyncedDeletesInChunksInOneTransaction)
{
    QList<QString> ids;
    // With one placeholder per id, a list of this length could exceed SQLite's limit for bound
    // parameters, hence the deletion in chunks.
    for (int i = 0; i < 1'100; ++i) {
        ids.append(QStringLiteral("o%1").arg(i));
    }
    QList<QList<SqlValue>> values;
    for (const QString& id : ids) {
        values.append(sqlArgs(id, QStringLiteral("r") + id));
    }
    test::waitFor(db()->batchRows(
        SqlStatement(StatementKind::insert,
                     QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, "
                                    "changed_fields, capture_wall_us, capture_counter) VALUES (?, 'students', ?, "
                                    "'UPDATE', '*', 7, 0)")),
        values));
    // This row is not in the list and has to survive, so deleting everything would fail the test
    // just as a forgotten chunk would.
    addRow(QStringLiteral("kept"), QStringLiteral("UPDATE"), QStringLiteral("*"), 8);

    test::waitFor(outbox->markSynced({}));
    test::waitFor(outbox->markSynced(ids));
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM sync_mutations_log")), QStringList{QStringLiteral("kept")});
}

TEST_F(DbSyncOutboxTest, ChangesTellOfWritesToSynchronisedTablesOnly)
{
    int events = 0;
    // The subscription is held in a variable because listening lasts only as long as it lives.
    const Subscription listening = outbox->changes().listen([&](const std::monostate&) { ++events; });
    // Events arrive through the event loop. Several rounds give a late or surplus event the chance
    // to be counted before the checks.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    // Inserting and deleting outbox rows is the outbox's own bookkeeping. If it raised an event,
    // every sync run could trigger the next one.
    addRow(QStringLiteral("o1"), QStringLiteral("UPDATE"), QStringLiteral("*"), 8);
    test::waitFor(outbox->markSynced({QStringLiteral("o1")}));
    settle();
    EXPECT_EQ(events, 0);

    test::waitFor(db()->run(upsertOf(
        QStringLiteral("app_settings"),
        SyncRecordJson::parse(R"({"key":"accent","value":"enc:v","updated_at":"2024-03-01T12:00:00.000Z"})"))));
    settle();
    // The write touches the settings and, through capture, the outbox as well, yet it is reported
    // once.
    EXPECT_EQ(events, 1);
}

TEST_F(DbSyncOutboxTest, TheQuarantineCausesFollowTheQuarantinedRows)
{
    QList<QList<QuarantineCause>> seen;
    const Subscription listening =
        outbox->quarantineCauses().listen([&](const QList<QuarantineCause>& causes) { seen.append(causes); });
    // The stream delivers its current state first, here an empty list. Waiting for it also makes
    // the later calls of last() valid, which need at least one element.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.last(), QList<QuarantineCause>{});

    // Seeded with two strikes, so the one rejection below is enough for quarantine.
    addRow(QStringLiteral("f1"), QStringLiteral("UPDATE"), QStringLiteral("*"), 5, QStringLiteral("failed"), 2, 100);
    reject({QStringLiteral("f1")}, QStringLiteral("not a known reason"));
    ASSERT_TRUE(test::waitUntil([&] { return seen.last().size() == 1; }));
    // A reason text that is not known is reported as permanentFailure instead of being dropped or
    // failing the stream.
    EXPECT_EQ(seen.last(), QList<QuarantineCause>{QuarantineCause::permanentFailure});
}

}  // namespace
