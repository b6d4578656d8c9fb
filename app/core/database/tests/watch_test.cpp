/*
 * Checks when a watched query runs again and what its listener hears. A watch delivers its first
 * result after listening starts, then another after each commit that touched a table the query
 * reads; a failed run arrives as an error event, and closing the database ends the stream. Most
 * tests collect the events as text in a Heard, wait for the expected number, and only then write
 * again, so that each commit's effect can be told apart. Rollbacks and commits to unrelated tables
 * must leave no event, which the tests show by comparing complete event lists.
 */
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/sync_mutations_log_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/watch/watch_guard.h"
#include "tests/support/wait_until.h"

#include <functional>

using namespace sorvantik;

namespace {

// What one listener heard, in order: values as text, "error", "done".
struct Heard
{
    // The complete history is kept rather than the latest value, so a superfluous or repeated run
    // changes the outcome of a comparison.
    QStringList events;

    // The callbacks hold a pointer to this object, so it must neither move nor end while the
    // subscription can still deliver. The tests declare the Heard before its subscription; locals
    // are destroyed in reverse order, so the subscription goes first.
    template<typename T>
    Subscription listenTo(const Stream<T>& stream, std::function<QString(const T&)> text)
    {
        return stream.listen([this, text](const T& value) { events.append(text(value)); },
                             [this](std::exception_ptr) { events.append(QStringLiteral("error")); },
                             [this] { events.append(QStringLiteral("done")); });
    }
};

// Long enough for a re-run that should not happen to show up.
void settleQuietly()
{
    // An event that must not come offers no condition to wait for, so the event loop simply runs
    // for a fixed span.
    test::runEventsFor(150);
}

// Text of the first column of the first row. A result without rows gives "none", which keeps it
// apart from a count of 0.
QString firstNumber(const SqlRows& rows)
{
    return rows.isEmpty() ? QStringLiteral("none") : sqlValueText(rows.first().at(0));
}

class WatchTest : public test::DatabaseTest
{
protected:
    // Adds the tables for the watches to the main database. One insert into notes also writes log
    // through the trigger, and long_notes reads notes without naming it in the watching query.
    // Call it once per test: the CREATE statements have no IF NOT EXISTS and would fail the second
    // time.
    AppDatabase& notesDatabase()
    {
        AppDatabase& db = mainDatabase();
        test::waitFor(db.execute(QStringLiteral(
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); CREATE TABLE other (id INTEGER PRIMARY KEY); "
            "CREATE TABLE log (entry TEXT); "
            "CREATE TRIGGER notes_logged AFTER INSERT ON notes BEGIN INSERT INTO log VALUES (NEW.text); END; "
            "CREATE VIEW long_notes AS SELECT * FROM notes WHERE length(text) > 3")));
        return db;
    }
};

// The text is taken by value because a coroutine keeps its parameters in its frame, while a
// reference could outlive the caller's string at a suspension. The executor is a reference, so the
// caller must keep it alive until the task has finished.
QCoro::Task<void> insertNote(const SqlExecutor& executor, QString text)
{
    co_await executor.insert(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), text);
}

}  // namespace

TEST_F(WatchTest, ReRunsAfterACommitThatTouchedItsTableAndNotAfterARollback)
{
    AppDatabase& db = notesDatabase();
    Heard heard;
    const auto sub =
        heard.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM notes")), firstNumber);
    // The first event is the result at the start, before any write. Waiting for it here keeps the
    // commit below from being folded into the first run.
    test::waitUntil([&] { return heard.events.size() == 1; });
    EXPECT_EQ(heard.events, QStringList{"0"});

    auto add = [](DbScope& scope) { return insertNote(scope, QStringLiteral("committed")); };
    test::waitFor(db.transaction(add));
    test::waitUntil([&] { return heard.events.size() == 2; });
    EXPECT_EQ(heard.events, (QStringList{"0", "1"}));

    // The insert succeeds before the exception leaves the callback, so the transaction has really
    // touched notes when it is rolled back.
    auto addThenFail = [](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("rolled back"));
        throw StateError(QStringLiteral("kaputt"));
    };
    EXPECT_THROW(test::waitFor(db.transaction(addThenFail)), StateError);
    // This commit touches only the table other. If the rolled back write to notes were still
    // remembered, it would be reported with this commit and the watch would run a third time.
    test::waitFor(db.insert(QStringLiteral("INSERT INTO other DEFAULT VALUES")));
    settleQuietly();
    EXPECT_EQ(heard.events, (QStringList{"0", "1"}));
}

TEST_F(WatchTest, TablesWrittenByTriggersViewsAndWholeTableDeletesCount)
{
    AppDatabase& db = notesDatabase();
    Heard log;
    Heard view;
    const auto subLog =
        log.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM log")), firstNumber);
    const auto subView =
        view.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM long_notes")), firstNumber);
    test::waitUntil([&] { return log.events.size() == 1 && view.events.size() == 1; });

    // The text is longer than 3 characters, so the row passes the view's filter and its count
    // rises to 1. The log count rises through the trigger alone.
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('lange Notiz')")));
    test::waitUntil([&] { return log.events.size() == 2 && view.events.size() == 2; });
    EXPECT_EQ(log.events, (QStringList{"0", "1"}));
    EXPECT_EQ(view.events, (QStringList{"0", "1"}));

    // Without a WHERE, SQLite can empty a table without visiting its rows one by one, so a notice
    // per deleted row cannot be relied on. The watch must learn of the change all the same.
    test::waitFor(db.remove(QStringLiteral("DELETE FROM log")));
    test::waitUntil([&] { return log.events.size() == 3; });
    EXPECT_EQ(log.events, (QStringList{"0", "1", "0"}));
}

TEST_F(WatchTest, AFailingRunIsAnErrorEventAndTheWatchGoesOn)
{
    AppDatabase& db = notesDatabase();
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('{\"a\": 1}')")));
    Heard heard;
    const auto sub = heard.listenTo<SqlRows>(
        watchRowsGuarded(db, QStringLiteral("SELECT json_extract(text, '$.a') FROM notes ORDER BY id")), firstNumber);
    test::waitUntil([&] { return heard.events.size() == 1; });

    // json_extract raises an error on text that is not JSON. The first row would still give 1, but
    // one bad row fails the whole run, so the listener gets an error and no partial result.
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('kein JSON')")));
    test::waitUntil([&] { return heard.events.size() == 2; });
    // Removing the bad row is again a commit on notes; the re-run it causes shows that the error
    // has not ended the stream.
    test::waitFor(db.remove(QStringLiteral("DELETE FROM notes WHERE text = 'kein JSON'")));
    test::waitUntil([&] { return heard.events.size() == 3; });
    EXPECT_EQ(heard.events, (QStringList{"1", "error", "1"}));
}

// The watches a commit concerns re-read together: each gets its own result, and one whose query fails
// gets its error while the others still get theirs.
TEST_F(WatchTest, WatchesOfOneCommitReReadTogetherEachWithItsOwnOutcome)
{
    AppDatabase& db = notesDatabase();
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('{\"a\": 1}')")));
    Heard count;
    Heard json;
    Heard log;
    const auto subCount =
        count.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM notes")), firstNumber);
    const auto subJson = json.listenTo<SqlRows>(
        watchRowsGuarded(db, QStringLiteral("SELECT json_extract(text, '$.a') FROM notes ORDER BY id")), firstNumber);
    const auto subLog =
        log.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM log")), firstNumber);
    // All three start at 1: the note already stored has one log entry from the trigger, and its
    // JSON holds 1 under a.
    test::waitUntil([&] { return count.events.size() == 1 && json.events.size() == 1 && log.events.size() == 1; });

    // A single commit that concerns all three watches, two through notes and one through the
    // trigger's write to log. Only the JSON query fails on it.
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('kein JSON')")));
    test::waitUntil([&] { return count.events.size() == 2 && json.events.size() == 2 && log.events.size() == 2; });
    // None of the queries reads this table, so the lists below must stay at two events.
    test::waitFor(db.insert(QStringLiteral("INSERT INTO other DEFAULT VALUES")));
    settleQuietly();
    EXPECT_EQ(count.events, (QStringList{"1", "2"}));
    EXPECT_EQ(json.events, (QStringList{"1", "error"}));
    EXPECT_EQ(log.events, (QStringList{"1", "2"}));
}

TEST_F(WatchTest, TypedWatchesMapRowsAndCheckTheRowCount)
{
    AppDatabase& db = notesDatabase();
    const std::function<QString(const SqlRow&)> text = [](const SqlRow& row) { return row.text("text"); };
    Heard all;
    Heard single;
    Heard maybe;
    const auto subAll =
        all.listenTo<QList<QString>>(watchGuarded(db, QStringLiteral("SELECT text FROM notes ORDER BY id"), {}, text),
                                     [](const QList<QString>& texts) { return texts.join(u'+'); });
    const auto subSingle = single.listenTo<QString>(
        watchSingleGuarded(db, QStringLiteral("SELECT text FROM notes"), {}, text), [](const QString& t) { return t; });
    const auto subMaybe = maybe.listenTo<std::optional<QString>>(
        watchSingleOrNullGuarded(db, QStringLiteral("SELECT text FROM notes WHERE id = ?"), {qint64(1)}, text),
        [](const std::optional<QString>& t) { return t.value_or(QStringLiteral("none")); });
    // With no rows yet the three differ: the list watch delivers an empty list, the single watch
    // an error, the nullable one an empty optional.
    test::waitUntil([&] { return all.events.size() == 1 && single.events.size() == 1 && maybe.events.size() == 1; });

    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (id, text) VALUES (1, 'a')")));
    test::waitUntil([&] { return all.events.size() == 2 && single.events.size() == 2 && maybe.events.size() == 2; });
    test::waitFor(db.insert(QStringLiteral("INSERT INTO notes (id, text) VALUES (2, 'b')")));
    test::waitUntil([&] { return all.events.size() == 3 && single.events.size() == 3 && maybe.events.size() == 3; });

    EXPECT_EQ(all.events, (QStringList{"", "a", "a+b"}));
    // Exactly one row is required, so the count goes from 0 (error) to 1 (a) to 2 (error), and an
    // error does not stop later runs.
    EXPECT_EQ(single.events, (QStringList{"error", "a", "error"}));
    // The query is bound to id 1, so the second insert does not change its result. The repeated a
    // shows that a re-run is delivered even when its value equals the last one.
    EXPECT_EQ(maybe.events, (QStringList{"none", "a", "a"}));
}

// The rows of a declared table built on the worker are the rows its mapping makes of the same result:
// after each commit that touched the table (not after a rollback), a column missing as an error event
// while the watch goes on, and the end with the database.
TEST_F(WatchTest, TableWatchesBuildTheTablesRowsOnTheWorkerAsItsMappingDoes)
{
    AppDatabase& db = mainDatabase();
    // Ordered by key, so the expected text does not depend on the insert below, which stores b
    // before a.
    const QString all = QStringLiteral("SELECT * FROM local_prefs ORDER BY key");
    const auto text = [](const QList<db::LocalPref>& rows) {
        QStringList parts;
        for (const db::LocalPref& row : rows) {
            parts.append(row.key + u'=' + row.value);
        }
        return parts.join(u'+');
    };
    Heard onWorker;
    Heard onMain;
    Heard keyOnly;
    const auto subWorker =
        onWorker.listenTo<QList<db::LocalPref>>(watchTableGuarded<db::LocalPrefsTable>(db, all), text);
    const auto subMain = onMain.listenTo<QList<db::LocalPref>>(
        watchGuarded<db::LocalPref>(db, all, {}, [](const SqlRow& row) { return db::LocalPrefsTable::map(row); }),
        text);
    // The result lacks the value column that the table's rows need, so building a row must fail as
    // soon as there is one.
    const auto subKeyOnly = keyOnly.listenTo<QList<db::LocalPref>>(
        watchTableGuarded<db::LocalPrefsTable>(db, QStringLiteral("SELECT key FROM local_prefs")), text);
    const auto heardAll = [&](qsizetype count) {
        return onWorker.events.size() == count && onMain.events.size() == count && keyOnly.events.size() == count;
    };
    test::waitUntil([&] { return heardAll(1); });

    test::waitFor(
        db.insert(QStringLiteral("INSERT INTO local_prefs (key, value) VALUES ('b', 'zwei'), ('a', 'eins')")));
    test::waitUntil([&] { return heardAll(2); });
    // The value weg must never be heard. A run caused by this rollback would deliver the old rows
    // once more and shift the lists compared at the end.
    auto changeThenFail = [](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.update(QStringLiteral("UPDATE local_prefs SET value = 'weg'"));
        throw StateError(QStringLiteral("kaputt"));
    };
    EXPECT_THROW(test::waitFor(db.transaction(changeThenFail)), StateError);
    test::waitFor(db.update(QStringLiteral("UPDATE local_prefs SET value = 'drei' WHERE key = 'a'")));
    // The third event has to come from the update to drei; the quiet span after it catches a
    // surplus run before the database is closed.
    test::waitUntil([&] { return heardAll(3); });
    settleQuietly();
    test::waitFor(db.close());

    EXPECT_EQ(onWorker.events, (QStringList{"", "a=eins+b=zwei", "a=drei+b=zwei", "done"}));
    EXPECT_EQ(onWorker.events, onMain.events);
    // No row, nothing to map: an empty list; rows without the value column: an error each time.
    EXPECT_EQ(keyOnly.events, (QStringList{"", "error", "error", "done"}));
}

// Texts, numbers, a name, a time, NULL and not: the rows built on the worker equal the table's mapping
// on the main thread. The worker lets go of each run's rows once they are delivered; lists a listener
// kept stay whole.
TEST_F(WatchTest, RowsBuiltOnTheWorkerMapEveryKindOfColumnAndStayWithTheListener)
{
    AppDatabase& db = mainDatabase();
    const QString all = QStringLiteral("SELECT * FROM sync_mutations_log ORDER BY record_id");
    // Each delivery is kept until the end, so the lists are compared long after the runs that made
    // them.
    QList<QList<db::SyncMutationsLogData>> onWorker;
    QList<QList<db::SyncMutationsLogData>> onMain;
    QList<SqlRows> asRows;
    const Subscription subWorker = watchTableGuarded<db::SyncMutationsLogTable>(db, all).listen(
        [&](const QList<db::SyncMutationsLogData>& rows) { onWorker.append(rows); });
    const Subscription subMain = watchGuarded<db::SyncMutationsLogData>(db, all, {}, [](const SqlRow& row) {
                                     return db::SyncMutationsLogTable::map(row);
                                 }).listen([&](const QList<db::SyncMutationsLogData>& rows) { onMain.append(rows); });
    const Subscription subRows = watchRowsGuarded(db, all).listen([&](const SqlRows& rows) { asRows.append(rows); });
    const auto heardAll = [&](qsizetype count) {
        return onWorker.size() == count && onMain.size() == count && asRows.size() == count;
    };
    test::waitUntil([&] { return heardAll(1); });

    // The checks below read rows 2 and 3 of the last list, so at least four runs are needed. More
    // than ten would break the order: record_id sorts as text, and s10 comes before s2.
    constexpr int kRuns = 4;
    for (int i = 0; i < kRuns; ++i) {
        // Odd rows have the optional columns filled and status failed, even rows have them NULL
        // and status pending, so both forms occur in one list.
        const bool filled = i % 2 == 1;
        test::waitFor(db.insert(
            QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                           "capture_wall_us, capture_counter, field_captures, status, retry_count, next_retry_at, "
                           "last_error) VALUES (?, 'students', ?, 'UPDATE', 'name', ?, ?, ?, ?, ?, ?, ?)"),
            QStringLiteral("m%1").arg(i), QStringLiteral("s%1").arg(i), qint64(1'700'000'000'000'000 + i), qint64(i),
            filled ? SqlValue(QStringLiteral("{\"name\":%1}").arg(i)) : SqlValue(nullptr),
            filled ? QStringLiteral("failed") : QStringLiteral("pending"), qint64(i),
            filled ? SqlValue(qint64(1'800'000'000 + i)) : SqlValue(nullptr),
            filled ? SqlValue(QStringLiteral("Zeitüberschreitung")) : SqlValue(nullptr)));
        // The start gave one event with no rows, so after insert i there are i + 2. Waiting each
        // time gives every commit its own run, which the row counts below depend on.
        test::waitUntil([&] { return heardAll(i + 2); });
    }
    // Closed before anything is compared, so the kept lists have to hold up without the database.
    test::waitFor(db.close());

    ASSERT_EQ(onWorker.size(), kRuns + 1);
    EXPECT_EQ(onWorker, onMain);
    for (qsizetype run = 0; run < onWorker.size(); ++run) {
        // Run n must hold exactly n rows: run 0 is empty, run 4 has s0 to s3. A kept list that
        // changed with a later run would fail here.
        ASSERT_EQ(onWorker[run].size(), run);
        ASSERT_EQ(asRows[run].size(), run);
        for (qsizetype i = 0; i < run; ++i) {
            EXPECT_EQ(onWorker[run][i].recordId, QStringLiteral("s%1").arg(i));
            EXPECT_EQ(asRows[run][i].text(QStringLiteral("record_id")), QStringLiteral("s%1").arg(i));
        }
    }
    const db::SyncMutationsLogData& empty = onWorker.last()[2];
    EXPECT_EQ(empty.fieldCaptures, std::nullopt);
    EXPECT_EQ(empty.status, OutboxStatus::pending);
    EXPECT_EQ(empty.nextRetryAt, std::nullopt);
    EXPECT_EQ(empty.lastError, std::nullopt);
    const db::SyncMutationsLogData& filled = onWorker.last()[3];
    EXPECT_EQ(filled.captureWallUs, 1'700'000'000'000'003);
    EXPECT_EQ(filled.captureCounter, 3);
    EXPECT_EQ(filled.fieldCaptures, QStringLiteral("{\"name\":3}"));
    EXPECT_EQ(filled.status, OutboxStatus::failed);
    EXPECT_EQ(filled.retryCount, 3);
    // The column holds whole seconds, bound above as 1800000000 + 3, while the mapped time counts
    // microseconds; hence the factor of a million.
    EXPECT_EQ(filled.nextRetryAt, Instant::fromEpochMicros(qint64(1'800'000'003) * 1'000'000));
    EXPECT_EQ(filled.lastError, QStringLiteral("Zeitüberschreitung"));
}

TEST_F(WatchTest, ClosingTheDatabaseEndsItsWatches)
{
    AppDatabase& db = notesDatabase();
    Heard heard;
    const auto sub =
        heard.listenTo<SqlRows>(watchRowsGuarded(db, QStringLiteral("SELECT COUNT(*) FROM notes")), firstNumber);
    test::waitUntil([&] { return heard.events.size() == 1; });
    test::waitFor(db.close());
    // Compared without a further wait: the end must have reached the listener by the time close
    // has finished.
    EXPECT_EQ(heard.events, (QStringList{"0", "done"}));
}

TEST_F(WatchTest, TableUpdatesNameTheTablesOfEachCommit)
{
    AppDatabase& db = notesDatabase();
    QList<QStringList> updates;
    const Subscription sub = db.tableUpdates().listen([&](const QSet<QString>& tables) {
        QStringList names(tables.begin(), tables.end());
        // A QSet has no fixed order, so the names are sorted to make them comparable.
        names.sort();
        updates.append(names);
    });
    auto both = [](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("mit Protokoll"));
        co_await scope.insert(QStringLiteral("INSERT INTO other DEFAULT VALUES"));
    };
    auto rolledBack = [](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.insert(QStringLiteral("INSERT INTO other DEFAULT VALUES"));
        throw StateError(QStringLiteral("kaputt"));
    };
    test::waitFor(db.transaction(both));
    EXPECT_THROW(test::waitFor(db.transaction(rolledBack)), StateError);
    // One commit gives one event with all its tables: notes and other from the callback, log from
    // the trigger. The rolled back insert would show as a second entry.
    EXPECT_EQ(updates, (QList<QStringList>{{"log", "notes", "other"}}));
}
