/*
 * Checks that writing actions on a database take turns in arrival order, that a failing one undoes
 * its own transaction and throws only to its own caller, and that flags changed for one action are
 * put back afterwards. An action is a callable that gets a DbScope: work handed that scope runs
 * inside the current turn, while calls on the database itself wait for their own. Tests start
 * several tasks first and wait for them later, so that they overlap. Action lambdas that capture
 * locals by reference stay in named variables, because a coroutine reads its captures from the
 * lambda object after each suspension.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/connection/sqlite_exception.h"

#include <QCoroTimer>

#include <chrono>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

class WriteQueueTest : public test::DatabaseTest
{
protected:
    // Call this at most once per database, since CREATE TABLE without IF NOT EXISTS fails on a
    // second call. The NOT NULL on text is what later tests use to make a statement fail.
    AppDatabase& notesDatabase()
    {
        AppDatabase& db = mainDatabase();
        test::waitFor(db.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")));
        return db;
    }

    // Ordering by id gives insertion order, because SQLite hands out rising ids when an insert
    // names none.
    static QStringList notes(AppDatabase& db)
    {
        QStringList texts;
        for (const SqlRow& row : test::waitFor(db.select(QStringLiteral("SELECT text FROM notes ORDER BY id")))) {
            texts.append(row.text(QStringLiteral("text")));
        }
        return texts;
    }
};

// The text is taken by value so that the coroutine keeps its own string across suspensions. The
// executor is only referenced and must outlive the task.
QCoro::Task<void> insertNote(const SqlExecutor& executor, QString text)
{
    co_await executor.insert(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), text);
}

}  // namespace

TEST_F(WriteQueueTest, WritesRunOneAfterAnotherInArrivalOrderEvenWhenTheFirstWaits)
{
    AppDatabase& db = notesDatabase();
    QStringList events;
    auto slow = [&](DbScope& scope) -> QCoro::Task<void> {
        events.append(QStringLiteral("first begins"));
        // The pause returns control to the event loop, so the second action would overtake here if
        // the two were not queued.
        co_await QCoro::sleepFor(40ms);
        co_await insertNote(scope, QStringLiteral("first"));
        events.append(QStringLiteral("first ends"));
    };
    auto quick = [&](DbScope& scope) -> QCoro::Task<void> {
        events.append(QStringLiteral("second begins"));
        co_await insertNote(scope, QStringLiteral("second"));
        events.append(QStringLiteral("second ends"));
    };
    auto first = db.write(slow);
    auto second = db.transaction(quick);
    // Waiting for the second task first shows that the order of running comes from the calls above
    // and not from the order of waiting. A plain write and a transaction share the same queue.
    test::waitFor(std::move(second));
    test::waitFor(std::move(first));

    EXPECT_EQ(events, (QStringList{"first begins", "first ends", "second begins", "second ends"}));
    EXPECT_EQ(notes(db), (QStringList{"first", "second"}));
}

TEST_F(WriteQueueTest, AFailingWriteReachesOnlyItsCallerAndTheNextOneRuns)
{
    AppDatabase& db = notesDatabase();
    auto failing = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("lost"));
        // Thrown after the insert, so that there is a written row for the rollback to remove.
        throw StateError(QStringLiteral("kaputt"));
    };
    auto next = [&](DbScope& scope) { return insertNote(scope, QStringLiteral("kept")); };
    auto failed = db.transaction(failing);
    // Queued before the failure has been collected, so the queue itself has to carry on past it.
    auto following = db.transaction(next);

    EXPECT_THROW(test::waitFor(std::move(failed)), StateError);
    test::waitFor(std::move(following));
    // The failed transaction was rolled back as a whole.
    EXPECT_EQ(notes(db), QStringList{"kept"});
}

TEST_F(WriteQueueTest, TransactionYieldsTheActionsValueAndCommits)
{
    AppDatabase& db = notesDatabase();
    auto action = [&](DbScope& scope) -> QCoro::Task<qint64> {
        co_await insertNote(scope, QStringLiteral("a"));
        // The depth counts open transaction levels: 1 in the outermost transaction, 2 in one
        // nested inside it.
        co_return scope.transactionDepth();
    };
    EXPECT_EQ(test::waitFor(db.transaction(action)), 1);
    EXPECT_EQ(notes(db), QStringList{"a"});
}

TEST_F(WriteQueueTest, NestedTransactionIsASavepointWhoseFailureTheOuterActionMayCatch)
{
    AppDatabase& db = notesDatabase();
    auto nestedFailing = [&](DbScope& scope) -> QCoro::Task<void> {
        EXPECT_EQ(scope.transactionDepth(), 2);
        co_await insertNote(scope, QStringLiteral("inner"));
        throw StateError(QStringLiteral("innen kaputt"));
    };
    auto outer = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("before"));
        bool caught = false;
        try {
            // Passing the scope makes this a savepoint of the running transaction. Its failure
            // undoes "inner" alone, so "before" survives and the outer action can still write
            // "after".
            co_await db.transaction(scope, nestedFailing);
        } catch (const StateError&) {
            caught = true;
        }
        EXPECT_TRUE(caught);
        co_await insertNote(scope, QStringLiteral("after"));
    };
    test::waitFor(db.transaction(outer));
    EXPECT_EQ(notes(db), (QStringList{"before", "after"}));
}

// One statement over many rows in one trip: every row or none, on its own or as a savepoint whose
// failure the running transaction may catch.
TEST_F(WriteQueueTest, BatchRowsWritesEveryRowOrNone)
{
    AppDatabase& db = notesDatabase();
    const SqlStatement insert(StatementKind::insert, QStringLiteral("INSERT INTO notes (text) VALUES (?)"));
    // The result is the number of changed rows summed over all argument rows, here 1 + 1.
    EXPECT_EQ(test::waitFor(db.batchRows(insert, {sqlArgs(QStringLiteral("a")), sqlArgs(QStringLiteral("b"))})), 2);
    // The first row is valid and the second violates NOT NULL, so "c" must disappear together with
    // the failing row.
    const QList<QList<SqlValue>> broken{sqlArgs(QStringLiteral("c")), sqlArgs(nullptr)};
    EXPECT_THROW(test::waitFor(db.batchRows(insert, broken)), SqliteException);
    // Two values for a single placeholder are a caller's mistake and raise ArgumentError, not
    // SQLite's constraint error.
    EXPECT_THROW(test::waitFor(db.batchRows(insert, {sqlArgs(QStringLiteral("c"), QStringLiteral("d"))})),
                 ArgumentError);
    EXPECT_EQ(notes(db), (QStringList{"a", "b"}));

    auto outer = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("before"));
        bool caught = false;
        try {
            // Inside a transaction the failed batch takes back only its own rows; "before" must
            // still be there for the update below.
            co_await scope.batchRows(insert, broken);
        } catch (const SqliteException&) {
            caught = true;
        }
        EXPECT_TRUE(caught);
        const SqlStatement exclaim(StatementKind::update,
                                   QStringLiteral("UPDATE notes SET text = text || '!' WHERE text = ?"));
        // "a" and "before" match one note each and "x" matches none, so the total is 1 + 0 + 1 =
        // 2. A row that changes nothing is not an error.
        const QList<QList<SqlValue>> texts{sqlArgs(QStringLiteral("a")), sqlArgs(QStringLiteral("x")),
                                           sqlArgs(QStringLiteral("before"))};
        auto exclaiming = scope.batchRows(exclaim, texts);
        EXPECT_EQ(co_await exclaiming, 2);
    };
    test::waitFor(db.transaction(outer));
    EXPECT_EQ(notes(db), (QStringList{"a!", "b", "before!"}));
}

TEST_F(WriteQueueTest, TransactionInsideAWriteRunsAtOnceAndCommitsItself)
{
    AppDatabase& db = notesDatabase();
    auto inner = [&](DbScope& scope) { return insertNote(scope, QStringLiteral("inner")); };
    auto outer = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("plain"));
        // Both nested calls get the outer scope, so they run within the turn of the write that
        // awaits them instead of queueing behind it.
        co_await db.transaction(scope, inner);
        co_await db.write(scope, inner);
    };
    test::waitFor(db.write(outer));
    EXPECT_EQ(notes(db), (QStringList{"plain", "inner", "inner"}));
}

TEST_F(WriteQueueTest, WriteWithoutTransactionKeepsTheStatementsBeforeAFailure)
{
    AppDatabase& db = notesDatabase();
    auto action = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("committed"));
        // With no transaction open, SQLite has already committed the first insert on its own when
        // this one breaks NOT NULL.
        co_await scope.insert(QStringLiteral("INSERT INTO notes (text) VALUES (NULL)"));
    };
    EXPECT_THROW(test::waitFor(db.write(action)), SqliteException);
    EXPECT_EQ(notes(db), QStringList{"committed"});
}

TEST_F(WriteQueueTest, StatementFromOutsideWaitsForTheOpenTransactionInsteadOfJoiningIt)
{
    AppDatabase& db = notesDatabase();
    bool transactionDone = false;
    auto import = [&](DbScope& scope) -> QCoro::Task<void> {
        co_await insertNote(scope, QStringLiteral("imported"));
        // Keeps the transaction open, with its note inserted but not committed, long enough for
        // the outside select to arrive.
        co_await QCoro::sleepFor(60ms);
        transactionDone = true;
    };
    auto running = db.runWithoutOutbox(import);
    // Issued while the import's transaction is open (capture switched off in it).
    QCoro::Task<SqlRows> outside = [](AppDatabase& database) -> QCoro::Task<SqlRows> {
        // 15 ms falls within the import's 60 ms pause. The database comes in as a parameter
        // because this temporary lambda is gone when the coroutine resumes; a capture would
        // dangle, while parameters live in the coroutine frame.
        co_await QCoro::sleepFor(15ms);
        co_return co_await database.select(
            QStringLiteral("SELECT is_syncing, (SELECT COUNT(*) FROM notes) AS n FROM sync_context"));
    }(db);
    const SqlRows seen = test::waitFor(std::move(outside));
    // The select was answered only after the import had reached its last step. A select that
    // joined the open transaction would have seen is_syncing as 1.
    EXPECT_TRUE(transactionDone);
    EXPECT_EQ(seen.first().integer(QStringLiteral("is_syncing")), 0);
    EXPECT_EQ(seen.first().integer(QStringLiteral("n")), 1);
    test::waitFor(std::move(running));
}

TEST_F(WriteQueueTest, RunWithoutOutboxSwitchesCaptureOffOnlyForItsAction)
{
    AppDatabase& db = mainDatabase();
    // Neither value of the flag, so a look that did not run cannot pass for a result.
    qint64 inside = -1;
    auto look = [&](DbScope& scope) -> QCoro::Task<void> {
        inside = (co_await scope.select(QStringLiteral("SELECT is_syncing FROM sync_context")))
                     .first()
                     .integer(QStringLiteral("is_syncing"));
    };
    // Without co_await or co_return this is an ordinary function that throws as soon as it is
    // called, before any task exists. The flag has to be restored on that path too.
    auto fail = [&](DbScope&) -> QCoro::Task<void> { throw StateError(QStringLiteral("Import kaputt")); };
    auto flag = [&] {
        return test::waitFor(db.select(QStringLiteral("SELECT is_syncing FROM sync_context")))
            .first()
            .integer(QStringLiteral("is_syncing"));
    };

    test::waitFor(db.runWithoutOutbox(look));
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(flag(), 0);
    EXPECT_THROW(test::waitFor(db.runWithoutOutbox(fail)), StateError);
    EXPECT_EQ(flag(), 0);

    // One nested inside another (an import step that is itself an import) leaves capture off for the
    // rest of the outer one, whether the inner one succeeded or failed.
    inside = -1;
    auto nested = [&](DbScope& scope) -> QCoro::Task<void> {
        auto quiet = db.runWithoutOutbox(scope, [](DbScope&) -> QCoro::Task<void> { co_return; });
        co_await quiet;
        try {
            auto failing = db.runWithoutOutbox(scope, fail);
            co_await failing;
        } catch (const StateError&) {
        }
        // Runs in the outer scope after one inner success and one inner failure. Reading 1 here
        // means that neither inner call reset the flag to 0 on its way out.
        auto looked = look(scope);
        co_await looked;
    };
    test::waitFor(db.runWithoutOutbox(nested));
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(flag(), 0);
}

TEST_F(WriteQueueTest, RunPrivilegedLiftsTheReadonlyFlagAndRestoresItAfterSuccessAndFailure)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(db.setReadonly(true));
    // Starts as true, so the false expected below can only come from look having run.
    bool readonlyInside = true;
    // Asks through the scope, so that the answer comes from within the privileged turn.
    auto look = [&](DbScope& scope) -> QCoro::Task<void> { readonlyInside = co_await db.isReadonly(scope); };
    auto fail = [&](DbScope&) -> QCoro::Task<void> { throw StateError(QStringLiteral("Löschen kaputt")); };

    test::waitFor(db.runPrivileged(look));
    EXPECT_FALSE(readonlyInside);
    EXPECT_TRUE(test::waitFor(db.isReadonly()));
    EXPECT_THROW(test::waitFor(db.runPrivileged(fail)), StateError);
    EXPECT_TRUE(test::waitFor(db.isReadonly()));

    test::waitFor(db.setReadonly(false));
    // Here the flag was off beforehand and must stay off: the earlier value is put back, rather
    // than read-only being switched on after each privileged action.
    test::waitFor(db.runPrivileged(look));
    EXPECT_FALSE(test::waitFor(db.isReadonly()));
}

TEST_F(WriteQueueTest, IsReadonlyIsFalseWithoutAContextRow)
{
    AppDatabase& db = mainDatabase();
    // Empties the table that holds the flag; a missing row then counts as writable instead of
    // raising an error.
    test::waitFor(db.remove(QStringLiteral("DELETE FROM sync_context")));
    EXPECT_FALSE(test::waitFor(db.isReadonly()));
}

TEST_F(WriteQueueTest, ScopeOfAnotherDatabaseIsRefused)
{
    AppDatabase& main = mainDatabase();
    AppDatabase& other = detachedDatabase(pathIn(QStringLiteral("other.sqlite")));
    auto nothing = [](DbScope&) -> QCoro::Task<void> { co_return; };
    // A scope is tied to the database that opened it. The refusal is thrown inside main's action
    // and travels through main.write to the waiting caller.
    auto crossing = [&](DbScope& scope) -> QCoro::Task<void> { co_await other.transaction(scope, nothing); };
    EXPECT_THROW(test::waitFor(main.write(crossing)), ArgumentError);
}

TEST(DbWriteQueueTest, SubmittedActionsRunInOrderAndAFailureReachesOnlyItsCaller)
{
    // Uses the queue on its own, with actions that take no scope and touch no database.
    DbWriteQueue queue;
    QStringList events;
    auto slow = [&]() -> QCoro::Task<int> {
        events.append(QStringLiteral("a begins"));
        co_await QCoro::sleepFor(30ms);
        events.append(QStringLiteral("a ends"));
        co_return 1;
    };
    // Like any callable without a coroutine keyword, this throws directly from the call, and the
    // queue still has to deliver the error through b's task.
    auto failing = [&]() -> QCoro::Task<int> {
        events.append(QStringLiteral("b runs"));
        throw StateError(QStringLiteral("b kaputt"));
    };
    auto last = [&]() -> QCoro::Task<int> {
        events.append(QStringLiteral("c runs"));
        co_return 3;
    };
    auto a = queue.submit(slow);
    auto b = queue.submit(failing);
    auto c = queue.submit(last);
    // The last task is collected first; it can only be ready once a and b have had their turns.
    EXPECT_EQ(test::waitFor(std::move(c)), 3);
    EXPECT_THROW(test::waitFor(std::move(b)), StateError);
    EXPECT_EQ(test::waitFor(std::move(a)), 1);
    EXPECT_EQ(events, (QStringList{"a begins", "a ends", "b runs", "c runs"}));
    EXPECT_FALSE(queue.isBusy());
}

TEST_F(WriteQueueTest, WritesOutlivingTheirDatabaseFailInsteadOfTouchingIt)
{
    // Owned by the test itself, so that it can be destroyed while writes are still pending.
    auto db = AppDatabase::detached(pathIn(QStringLiteral("gone.sqlite")));
    test::waitFor(db->execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")));
    // The first write waits on something else (a key derivation, the network) while the database goes;
    // the second waits for its turn behind it.
    auto slow = [](DbScope& scope) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(50ms);
        co_await insertNote(scope, QStringLiteral("late"));
    };
    auto queued = [](DbScope& scope) { return insertNote(scope, QStringLiteral("queued")); };
    auto running = db->transaction(slow);
    auto waiting = db->write(queued);

    test::waitFor(db->close());
    // Both tasks outlive the object from here on. Each must still finish, with StateError, rather
    // than hang or reach the destroyed database.
    db.reset();
    EXPECT_THROW(test::waitFor(std::move(running)), StateError);
    EXPECT_THROW(test::waitFor(std::move(waiting)), StateError);
}

TEST_F(WriteQueueTest, ABatchWhoseCommitFailsIsRolledBackAndLeavesNoTransactionOpen)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(db.execute(QStringLiteral("CREATE TABLE parents (id TEXT PRIMARY KEY); "
                                            "CREATE TABLE children (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES "
                                            "parents (id) DEFERRABLE INITIALLY DEFERRED)")));
    // The missing parent is noticed only at COMMIT, which SQLite then refuses with the transaction still open.
    const QList<SqlStatement> orphan{
        SqlStatement(StatementKind::insert, QStringLiteral("INSERT INTO children VALUES ('c1', 'nobody')"))};
    // A transaction left open by this refusal would get in the way of the work that follows on the
    // same connection.
    EXPECT_THROW(test::waitFor(db.batch(orphan)), SqliteException);
    auto orphanInTransaction = [](DbScope& scope) -> QCoro::Task<void> {
        auto inserted = scope.insert(QStringLiteral("INSERT INTO children VALUES ('c3', 'nobody')"));
        // The insert itself succeeds, because the foreign key is deferred; the exception comes
        // from the commit after the action has returned.
        co_await inserted;
    };
    EXPECT_THROW(test::waitFor(db.transaction(orphanInTransaction)), SqliteException);

    test::waitFor(db.insert(QStringLiteral("INSERT INTO parents VALUES ('p1')")));
    auto adopt = [](DbScope& scope) -> QCoro::Task<void> {
        auto inserted = scope.insert(QStringLiteral("INSERT INTO children VALUES ('c2', 'p1')"));
        co_await inserted;
    };
    test::waitFor(db.transaction(adopt));
    // Committed for every other reader of the file, without the refused child.
    test::RawDb raw(mainPath());
    // Reads through a separate connection, which sees committed rows only. Had a refused commit
    // left its transaction open, p1 and c2 could be missing here.
    EXPECT_EQ(raw.texts(QStringLiteral("SELECT id FROM children")), QStringList{"c2"});
    EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM parents")), 1);
}

TEST_F(WriteQueueTest, TwoConnectionsThatReadThenWriteWaitForEachOtherInsteadOfFailing)
{
    const QString path = pathIn(QStringLiteral("shared.sqlite"));
    // Two connections to one file, so the order has to come from SQLite's locking between them.
    AppDatabase& a = detachedDatabase(path);
    AppDatabase& b = detachedDatabase(path);
    test::waitFor(a.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")));
    // Each counts the notes, pauses while the other one reads too, and writes the count it saw.
    auto countThenWrite = [](QString name) {
        // The name is captured by value, since the outer lambda's parameter is gone once it has
        // returned this action.
        return [name](DbScope& scope) -> QCoro::Task<void> {
            const SqlRows seen = co_await scope.select(QStringLiteral("SELECT COUNT(*) AS n FROM notes"));
            // In SQLite, two transactions that have both read cannot both go on to write. The
            // pause leaves ample time for that clash if the second were allowed to read already.
            co_await QCoro::sleepFor(80ms);
            co_await scope.insert(QStringLiteral("INSERT INTO notes (text) VALUES (?)"),
                                  name + QString::number(seen.first().integer(QStringLiteral("n"))));
        };
    };
    auto first = a.transaction(countThenWrite(QStringLiteral("a")));
    auto second = b.transaction(countThenWrite(QStringLiteral("b")));
    EXPECT_NO_THROW(test::waitFor(std::move(first), 10000));
    EXPECT_NO_THROW(test::waitFor(std::move(second), 10000));
    // One after the other: the second saw the first one's note.
    const QStringList written = notes(a);
    // Asserted rather than expected, because first() and last() below need a non-empty list.
    ASSERT_EQ(written.size(), 2);
    // Which connection wins is left open, only the counts are fixed: a0 then b1, or b0 then a1.
    // Two zeros would mean that both had read before either wrote.
    EXPECT_TRUE(written.first().endsWith(u'0') && written.last().endsWith(u'1')) << written.join(u' ').toStdString();
}
