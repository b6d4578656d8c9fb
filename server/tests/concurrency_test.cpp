/*
 * Tests what happens when work overlaps: the order in which the handler pool runs jobs, the
 * store's transactions, gathered writes and commit flushes, and whole pushes over HTTP. The pool
 * tests hold jobs at a semaphore and look at a journal or counters while the listener's event loop
 * turns. The store tests work on a database in a temporary directory, with threads of their own
 * where readers and writers must meet. The last test sends many requests at once from one event
 * loop and then pages through the result. Declaration order matters in the pool tests, as
 * destructors run in reverse: the gate opens first, then the pool goes, then what its jobs use.
 */
#include "packages/core/app_error.h"
#include "server/core/handler_pool.h"
#include "server/store/server_store.h"
#include "server/store/sync_data.h"
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace sorvantik::server::test {
namespace {

using sorvantik::test::waitUntil;

// What the workers did, in the order they did it.
class Journal
{
public:
    // Jobs on several workers add entries while the test's thread reads, so all three methods take
    // the same lock.
    void add(const QString& entry)
    {
        const QMutexLocker lock(&m_lock);
        m_entries.append(entry);
    }
    bool has(const QString& entry) const
    {
        const QMutexLocker lock(&m_lock);
        return m_entries.contains(entry);
    }
    // Gives the first place of an entry and -1 for one that is not there, so two positions can be
    // compared only once both entries are known to be present.
    qsizetype indexOf(const QString& entry) const
    {
        const QMutexLocker lock(&m_lock);
        return m_entries.indexOf(entry);
    }

private:
    // Mutable so that the const readers can lock it.
    mutable QMutex m_lock;
    QStringList m_entries;
};

// Hand-ins whose caller has not heard back yet.
std::atomic<int> g_unanswered = 0;

// Hands the work in and leaves it: the journal tells what ran.
void handIn(HandlerPool& pool, std::optional<QString> key, std::function<void()> work, bool quick = false)
{
    // Counted up before the coroutine starts and down only once co_await has come back, so a count
    // of 0 means that no caller is still suspended.
    ++g_unanswered;
    // What the coroutine needs after its suspension comes in as parameters, because these live in
    // its frame, while captures would go with the lambda object at the end of the statement. The
    // pool is a reference and must outlive the wait. The returned task is dropped; QCoro lets the
    // coroutine run on without it.
    [](HandlerPool& into, std::optional<QString> orderKey, std::function<void()> job, bool read) -> QCoro::Task<void> {
        co_await into.run(std::move(orderKey), std::move(job), read);
        --g_unanswered;
    }(pool, std::move(key), std::move(work), quick);
}

// The callers hear back on the listener's event loop: a test that ends before then would leave
// them waiting for ever.
bool everyCallerAnswered()
{
    return waitUntil([] { return g_unanswered == 0; });
}

// Opens the gate as the test ends, so a failed test never leaves the pool waiting for ever.
struct OpenAtEnd
{
    QSemaphore& gate;
    // A hundred permits are more than the jobs of any test here ask for, five at most; those left
    // over change nothing.
    ~OpenAtEnd() { gate.release(100); }
};

// Lets the listener thread's events run for a while (what must not happen gets its chance).
void settle(int ms)
{
    // The condition cannot come true, so the wait lasts for the whole time given.
    waitUntil([] { return false; }, ms);
}

// Job a1 keeps its account's turn at the gate. Job b1 and the job without a key must get through
// meanwhile, while a2 has to stay queued until a1 has ended.
TEST(HandlerPool, OneAccountsWorkRunsInArrivalOrderOtherWorkAlongside)
{
    Journal journal;
    QSemaphore gate;
    // Atomic because a worker writes it and the test's thread reads it.
    std::atomic<bool> offListener = true;
    QThread* const listener = QThread::currentThread();
    // Declared after what its work uses: it goes first, waiting for that work.
    HandlerPool pool(3);
    // Declared after the pool and so destroyed before it: when an ASSERT leaves the test early,
    // the gate opens before the pool's destructor waits for the held job.
    const OpenAtEnd opener{gate};
    handIn(pool, QStringLiteral("a"), [&] {
        offListener = offListener && QThread::currentThread() != listener;
        journal.add(QStringLiteral("a1 begins"));
        gate.acquire();
        journal.add(QStringLiteral("a1 ends"));
    });
    handIn(pool, QStringLiteral("a"), [&] { journal.add(QStringLiteral("a2")); });
    handIn(pool, QStringLiteral("b"), [&] { journal.add(QStringLiteral("b1")); });
    handIn(pool, std::nullopt, [&] { journal.add(QStringLiteral("without account")); });

    ASSERT_TRUE(
        waitUntil([&] { return journal.has(QStringLiteral("b1")) && journal.has(QStringLiteral("without account")); }));
    settle(100);
    EXPECT_TRUE(journal.has(QStringLiteral("a1 begins")));
    EXPECT_FALSE(journal.has(QStringLiteral("a2"))) << "a2 overtook a1 of the same account";

    // One permit is enough, as a1 is the only job that waits at this gate.
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return journal.has(QStringLiteral("a2")); }));
    EXPECT_LT(journal.indexOf(QStringLiteral("a1 ends")), journal.indexOf(QStringLiteral("a2")));
    EXPECT_TRUE(offListener);
    EXPECT_TRUE(everyCallerAnswered());
}

TEST(HandlerPool, WritesNeverTakeTheLastWorkerSoAReadStillRuns)
{
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::atomic<int> done = 0;
    std::atomic<bool> read = false;
    QSemaphore gate;
    HandlerPool pool(3);
    const OpenAtEnd opener{gate};
    // Five different accounts, so that no job waits for another of its own account. Only the
    // pool's limit on writes holds them back: of three workers, two may take them.
    for (int i = 0; i < 5; ++i) {
        handIn(pool, QStringLiteral("konto-%1").arg(i), [&] {
            const int now = ++running;
            int seen = most;
            // Raises the peak to now unless another worker has already stored as much. A failed
            // exchange loads the current peak into seen, so the loop ends once that is high
            // enough: if 2 is stored first, the worker that counted 1 gives up.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            gate.acquire();
            --running;
            ++done;
        });
    }
    // Two writes are at the gate and three are queued behind them; more than two would break the
    // rule under test.
    ASSERT_TRUE(waitUntil([&] { return running == 2; }));
    // Every write is held: the read gets the third worker at once.
    handIn(
        pool, QStringLiteral("konto-9"), [&] { read = true; }, true);
    ASSERT_TRUE(waitUntil([&] { return read.load(); }));
    settle(100);
    // Still two after the pause: the worker that the read has left free must not pick up one of
    // the three queued writes.
    EXPECT_EQ(running, 2);
    // One permit for each write. Those that have not started yet find theirs waiting when they
    // reach the gate.
    gate.release(5);
    ASSERT_TRUE(waitUntil([&] { return done == 5; }));
    // Looks at the peak of the whole run, so it also covers the moments after the release, when
    // finished writes make room for queued ones.
    EXPECT_EQ(most, 2);
    EXPECT_TRUE(everyCallerAnswered());
}

// Three pieces of work arrive in the order a, exclusive, b and must run in that order, although b
// belongs to a different account than a.
TEST(HandlerPool, ExclusiveWorkWaitsForRunningWorkAndHoldsBackLaterWork)
{
    Journal journal;
    QSemaphore gate;
    QThread* const listener = QThread::currentThread();
    // A plain bool will do, because the exclusive work is expected on this very thread, which is
    // what the flag records.
    bool onListener = false;
    HandlerPool pool(2);
    const OpenAtEnd opener{gate};
    handIn(pool, QStringLiteral("a"), [&] {
        journal.add(QStringLiteral("a begins"));
        gate.acquire();
        journal.add(QStringLiteral("a ends"));
    });
    // References go in as parameters for the same reason as in handIn. The inner lambda may
    // capture them by reference, as the outer frame stays suspended until the exclusive work is
    // done. This caller is not counted in g_unanswered.
    [](HandlerPool& into, Journal& log, QThread* thread, bool& onThread) -> QCoro::Task<void> {
        co_await into.exclusive([&]() -> QCoro::Task<void> {
            onThread = QThread::currentThread() == thread;
            log.add(QStringLiteral("exclusive"));
            co_return;
        });
    }(pool, journal, listener, onListener);
    handIn(pool, QStringLiteral("b"), [&] { journal.add(QStringLiteral("b")); });

    // Waits until a is really running before it looks for what must not happen; before that,
    // missing entries would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return journal.has(QStringLiteral("a begins")); }));
    settle(100);
    EXPECT_FALSE(journal.has(QStringLiteral("exclusive")));
    EXPECT_FALSE(journal.has(QStringLiteral("b")));

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return journal.has(QStringLiteral("b")); }));
    EXPECT_LT(journal.indexOf(QStringLiteral("a ends")), journal.indexOf(QStringLiteral("exclusive")));
    EXPECT_LT(journal.indexOf(QStringLiteral("exclusive")), journal.indexOf(QStringLiteral("b")));
    EXPECT_TRUE(onListener);
    EXPECT_TRUE(everyCallerAnswered());
}

TEST(ServerStoreThreads, ReadsGoOnDuringAWriteAndWritesWaitTheirTurn)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server.sqlite")));
    const QString insert = QStringLiteral("INSERT INTO attempt_failures (account_id, bucket, at_ms) VALUES (?, ?, ?)");
    // Reads through the connection of the thread that calls it. COUNT gives a row for an empty
    // table too, so the result can be dereferenced.
    const auto count = [&] {
        return store.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM attempt_failures"))
            ->value(QStringLiteral("n"))
            .toInt();
    };
    // The three semaphores mark the stages: the first thread is inside its transaction, it may
    // commit, and the second thread's insert has gone through.
    QSemaphore writing;
    QSemaphore finish;
    QSemaphore secondDone;
    std::unique_ptr<QThread> first(QThread::create([&] {
        store.transaction([&] {
            store.execute(insert, {QStringLiteral("a"), QStringLiteral("login"), 1});
            writing.release();
            // Keeps the transaction open with its row inserted but not committed, the state in
            // which the checks below read and write.
            finish.acquire();
        });
    }));
    std::unique_ptr<QThread> second(QThread::create([&] {
        store.execute(insert, {QStringLiteral("b"), QStringLiteral("login"), 2});
        secondDone.release();
    }));
    first->start();
    // The checks made while the threads run are EXPECT and not ASSERT: a failure must still reach
    // finish.release() and the two waits, or the first thread would stay blocked in its
    // transaction.
    EXPECT_TRUE(writing.tryAcquire(1, 5000));

    // This thread's own connection reads the last commit without waiting for the writer.
    EXPECT_EQ(count(), 0);
    second->start();
    // Here running into the time limit is the good outcome, as the second insert has to wait for
    // the first commit.
    EXPECT_FALSE(secondDone.tryAcquire(1, 200)) << "a second write ran inside the first one's transaction";

    finish.release();
    EXPECT_TRUE(secondDone.tryAcquire(1, 5000));
    first->wait();
    second->wait();
    EXPECT_EQ(count(), 2);
}

// The store binds and reads values itself: each kind goes in as QtSql's driver stores it (the
// same SQLite type) and comes back as QtSql reads it, so nothing written before or beside it
// reads differently.
TEST(ServerStoreThreads, ValuesGoInAndComeBackAsQtSqlHasThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("server.sqlite"));
    ServerStore store(file);
    // Column v has no declared type, so SQLite converts nothing on the way in and typeof shows the
    // type that was bound.
    store.execute(QStringLiteral("CREATE TABLE kinds (n INTEGER PRIMARY KEY, v)"));
    // Each value stands beside the SQLite type it must get. Null and empty differ: QString() goes
    // in as null, "" as text, and byte arrays likewise as null or blob. The zero byte inside
    // "a\0b" shows that the length counts and not a terminator, and 1 << 40 does not fit into 32
    // bits.
    const QList<std::pair<QVariant, const char*>> cases = {
        {QVariant(QString()), "null"},
        {QVariant(QStringLiteral("")), "text"},
        {QVariant(QStringLiteral("Ärger mit 😀")), "text"},
        {QVariant(QByteArray("a\0b", 3)), "blob"},
        {QVariant(QByteArray()), "null"},
        {QVariant(QByteArray("")), "blob"},
        {QVariant(7), "integer"},
        {QVariant(true), "integer"},
        {QVariant(qint64(1) << 40), "integer"},
        {QVariant(2.5), "real"},
        {QVariant(), "null"},
    };
    // The index becomes the key n, so ORDER BY n lines both results up with the cases.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        store.execute(QStringLiteral("INSERT INTO kinds (n, v) VALUES (?, ?)"), {int(i), cases[i].first});
    }
    const auto ours = store.select(QStringLiteral("SELECT n, v, typeof(v) AS t FROM kinds ORDER BY n"));
    ASSERT_EQ(ours.size(), std::size_t(cases.size()));

    // A fresh name, because addDatabase replaces a connection that is already registered under the
    // same one.
    const QString name = QUuid::createUuid().toString();
    {
        // The block ends the query and the handle before removeDatabase, which Qt wants called
        // only when nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT n, v FROM kinds ORDER BY n")));
        for (qsizetype i = 0; i < cases.size(); ++i) {
            ASSERT_TRUE(query.next());
            const QVariant theirs = query.value(1);
            const QVariant mine = ours[std::size_t(i)].value(QStringLiteral("v"));
            EXPECT_EQ(ours[std::size_t(i)].value(QStringLiteral("t")).toString(), QLatin1String(cases[i].second))
                << "case " << i;
            // Type, null flag and value are checked one by one, since QVariants of different types
            // can compare equal, such as an int 7 and a qint64 7.
            EXPECT_EQ(mine.typeId(), theirs.typeId()) << "case " << i;
            EXPECT_EQ(mine.isNull(), theirs.isNull()) << "case " << i;
            EXPECT_EQ(mine, theirs) << "case " << i;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// A request's worker hands its commits' flush on: the scope names the last commit (nested scopes
// answer to the outer one), reads name none, and the wait for that number ends once it is flushed.
TEST(ServerStoreThreads, RowsGoInAsUtf8TextAndComeBackWhole)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server.sqlite")));
    SyncData data(store);
    // Holds an umlaut, a character beyond 16 bits and an escaped quote, so a wrong encoding or a
    // second round of escaping would change the bytes.
    const QByteArray row = QByteArrayLiteral("{\"id\":\"k1\",\"name\":\"Ärger mit 😀 und \\\"\"}");
    const QByteArray clocks = QByteArrayLiteral("{\"name\":\"c\"}");
    store.transaction([&] {
        data.put(QStringLiteral("konto"),
                 StoredText{QStringLiteral("school_classes"), QStringLiteral("k1"), row, clocks, false, QString(), 1},
                 {}, true);
    });
    const auto stored =
        data.recordText(QStringLiteral("konto"), QStringLiteral("school_classes"), QStringLiteral("k1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->row, row);
    EXPECT_EQ(stored->clocks, clocks);
    // Text, as every other writer of the table stores it, not a blob.
    const auto types =
        store.selectOne(QStringLiteral("SELECT typeof(row_json) AS r, typeof(clocks_json) AS c FROM sync_records"));
    EXPECT_EQ(types->value(QStringLiteral("r")).toString(), QStringLiteral("text"));
    EXPECT_EQ(types->value(QStringLiteral("c")).toString(), QStringLiteral("text"));
}

// Puts inside a transaction are gathered into statements of many rows: what the transaction reads
// meanwhile sees them, a record put twice ends as its last put with only its last links, and a
// rolled back transaction leaves nothing for the next one to write.
TEST(ServerStoreThreads, GatheredPutsAreReadWithinTheirTransactionAndGoneAfterARollback)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server.sqlite")));
    SyncData data(store);
    const QString account = QStringLiteral("konto");
    const QString table = QStringLiteral("students");
    const auto text = [&](const char* id, const QByteArray& row, qint64 seq) {
        return StoredText{table, QString::fromLatin1(id), row, QByteArrayLiteral("{}"), false, QString(), seq};
    };
    // Reads sync_links directly and not through SyncData, so a link left behind by an earlier put
    // would show up as a further name.
    const auto parents = [&](const char* id) {
        QStringList names;
        for (const auto& row : store.select(QStringLiteral("SELECT parent_id FROM sync_links WHERE record_id = ?"
                                                           " ORDER BY parent_id"),
                                            {QString::fromLatin1(id)})) {
            names.append(row.value(QStringLiteral("parent_id")).toString());
        }
        return names;
    };
    store.transaction([&] {
        // Gives s0 to s149 the seqs 1 to 150, each with one link to c1.
        for (int i = 0; i < 150; ++i) {
            const QByteArray id = "s" + QByteArray::number(i);
            data.put(account, text(id.constData(), "{\"n\":" + QByteArray::number(i) + "}", i + 1),
                     {RecordLink{QStringLiteral("school_classes"), QStringLiteral("c1")}}, true);
        }
        // Asks for the newest record, put just before, while the transaction is still open.
        const auto seen = data.recordText(account, table, QStringLiteral("s149"));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->row, QByteArrayLiteral("{\"n\":149}"));
        // With these two, s7 has been put three times: with seq 8 and c1, with 151 and c2, with
        // 152 and c3. The checks after the commit accept only 152 and c3, and the table must still
        // hold 150 records.
        data.put(account, text("s7", "{\"n\":\"neu\"}", 151),
                 {RecordLink{QStringLiteral("school_classes"), QStringLiteral("c2")}});
        data.put(account, text("s7", "{\"n\":\"neuer\"}", 152),
                 {RecordLink{QStringLiteral("school_classes"), QStringLiteral("c3")}});
    });
    EXPECT_EQ(store.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_records"))->value(QStringLiteral("n")),
              150);
    const auto last = data.recordText(account, table, QStringLiteral("s7"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->row, QByteArrayLiteral("{\"n\":\"neuer\"}"));
    EXPECT_EQ(last->seq, 152);
    EXPECT_EQ(parents("s7"), QStringList{QStringLiteral("c3")});
    // A neighbour that was put once keeps its link, so replacing the links of s7 has touched no
    // other record.
    EXPECT_EQ(parents("s8"), QStringList{QStringLiteral("c1")});

    // The exception has to come out of transaction() unchanged after the rollback, with the put
    // made just before it undone.
    EXPECT_THROW(store.transaction([&] {
        data.put(account, text("weg", "{}", 200), {}, true);
        throw StateError(QStringLiteral("abgebrochen"));
    }),
                 StateError);
    // A later transaction that writes something else. If the put of "weg" were still among the
    // gathered rows, this commit would write it, and the next check would find it.
    store.transaction([&] { data.savePosition(account, SyncPosition{QStringLiteral("0011223344556677"), 1, 0, 0}); });
    EXPECT_FALSE(data.recordText(account, table, QStringLiteral("weg")));
}

TEST(ServerStoreThreads, DeferredCommitsAreNamedForTheWaitOfTheirAnswer)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server.sqlite")));
    const QString insert = QStringLiteral("INSERT INTO attempt_failures (account_id, bucket, at_ms) VALUES (?, ?, ?)");
    quint64 last = 0;
    {
        // Two nested scopes on one thread: the commit is made inside the inner one, and both must
        // name it.
        ServerStore::DeferredFlush outer;
        quint64 single = 0;
        {
            ServerStore::DeferredFlush inner;
            store.execute(insert, {QStringLiteral("a"), QStringLiteral("login"), 1});
            single = inner.lastCommit();
            // The static function must give the number of the scope that is open on this thread,
            // the same as the scope object itself.
            EXPECT_EQ(ServerStore::deferredCommit(), single);
        }
        EXPECT_GT(single, 0u);
        // The inner scope has ended, but its commit is still known to the outer one.
        EXPECT_EQ(outer.lastCommit(), single);
        store.selectOne(QStringLiteral("SELECT COUNT(*) FROM attempt_failures"));
        EXPECT_EQ(outer.lastCommit(), single) << "a read commits nothing";
        // Two inserts in one transaction. The check asks only for a higher number, not for the
        // next one.
        store.transaction([&] {
            store.execute(insert, {QStringLiteral("b"), QStringLiteral("login"), 2});
            store.execute(insert, {QStringLiteral("c"), QStringLiteral("login"), 3});
        });
        EXPECT_GT(outer.lastCommit(), single);
        // Copied out because the scope ends before the number is waited for.
        last = outer.lastCommit();
    }
    // With no scope open there is no commit to name, which reads as 0.
    EXPECT_EQ(ServerStore::deferredCommit(), 0u);
    QFuture<bool> durable = store.whenDurable(last);
    durable.waitForFinished();
    EXPECT_TRUE(durable.result());
    // 0 stands for no commit, so there is nothing to wait for and the future is finished at once.
    EXPECT_TRUE(store.whenDurable(0).isFinished());
}

// Under steady load some reader always holds a snapshot, so the write-ahead log never starts over
// at its beginning. Past its limit a commit cuts it back: it stays near the limit however much is
// written, where it would otherwise grow with every commit.
TEST(ServerStoreThreads, TheWriteAheadLogStaysNearItsLimitWhileReadersNeverPause)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("server.sqlite"));
    // 256 KiB, that is 262144 bytes. The bounds at the end are derived from it.
    constexpr qint64 kLimit = 256 * 1024;
    ServerStore store(file, kLimit);
    store.execute(QStringLiteral("CREATE TABLE filler (n INTEGER PRIMARY KEY, v TEXT)"));
    // Three rows for the readers to linger over; the writer's rows come later and LIMIT 3 leaves
    // them out.
    store.execute(QStringLiteral("INSERT INTO filler (v) VALUES ('a'), ('b'), ('c')"));
    std::atomic<bool> writing = true;
    // Two readers, each lingering over its rows: one of them always holds a snapshot.
    std::vector<std::unique_ptr<QThread>> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back(QThread::create([&] {
            while (writing) {
                // The pause sits in the row callback, while the statement is still open and holds
                // its snapshot. Three rows of 300 microseconds make each read last about a
                // millisecond or longer.
                store.forEach(QStringLiteral("SELECT n FROM filler LIMIT 3"), {},
                              [](const StoreRow&) { QThread::usleep(300); });
            }
        }));
        readers.back()->start();
    }
    qint64 largest = 0;
    const QString row(2000, u'x');
    for (int commit = 0; commit < 300; ++commit) {
        // A scope for each commit, whose number is not waited for: the test is about the size of
        // the log, not about the flush.
        ServerStore::DeferredFlush unwaited;
        store.transaction([&] {
            for (int i = 0; i < 10; ++i) {
                store.execute(QStringLiteral("INSERT INTO filler (v) VALUES (?)"), {row});
            }
        });
        // Measured after each commit, so a peak counts even if a later commit cuts the log back.
        // SQLite keeps the log beside the database under the suffix -wal.
        largest = std::max(largest, QFileInfo(file + QStringLiteral("-wal")).size());
    }
    // Ends the readers' loops. They use the store and this flag, so both threads are waited for
    // before the test goes on.
    writing = false;
    for (auto& reader : readers) {
        reader->wait();
    }
    // 300 commits of 20 KiB and more: some 6 MiB of log without the cut.
    EXPECT_LT(largest, kLimit + 128 * 1024);
    // The lower bound, 131072 bytes, makes sure that the log has grown at all; a missing file has
    // size 0 and would also stay under the upper bound of 393216.
    EXPECT_GT(largest, kLimit / 2);
}

class ConcurrentSync : public SyncFixture
{
};

// Several accounts and devices push at once while others ask for their status: every push is
// answered and kept, and paging over the result misses and repeats nothing.
TEST_F(ConcurrentSync, PushesOfSeveralAccountsAtOnceLoseNothing)
{
    const QStringList emails{QStringLiteral("zwei@schule.de"), QStringLiteral("drei@schule.de")};
    // Callers are keyed as "e-mail|device", which section() takes apart again below. The fixture's
    // account pushes from two devices, the two others from one each.
    std::map<QString, QString> tokens{{kEmail + u'|' + kDevice, accessOf(kDevice)},
                                      {kEmail + u'|' + kOther, accessOf(kOther)}};
    for (const QString& email : emails) {
        addAccount(email);
        // A login that fails gives an empty token here instead of an exception; its requests then
        // turn up among the failures.
        tokens[email + u'|' + kDevice] =
            QString::fromStdString(login(email, kAuthKey, kDevice).json().value("access_token", std::string()));
    }

    QNetworkAccessManager manager;
    // Keeps a proxy set on the machine from getting between the test and its own server.
    manager.setProxy(QNetworkProxy::NoProxy);
    int sent = 0;
    int answered = 0;
    QStringList failures;
    std::map<QString, int> expectedRows;  // per e-mail
    const auto request = [&](const QString& token, const QString& path) {
        QNetworkRequest out(server().url(path));
        out.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        out.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return out;
    };
    // Counts a request as sent and collects its failure instead of asserting, as the check belongs
    // in the test body once all have been answered. The callback copies reply and what, which are
    // gone when it runs, and refers to the counters, which live as long as the test.
    const auto expect200 = [&](QNetworkReply* reply, const QString& what) {
        ++sent;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, what] {
            reply->deleteLater();
            ++answered;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200) {
                failures.append(what + QStringLiteral(": %1 %2").arg(status).arg(QString::fromUtf8(reply->readAll())));
            }
        });
    };
    // Six rounds of ten rows make 60 records for each caller, so 120 for the account with two
    // devices and 60 for the others. Nothing waits between the rounds, so the pushes and status
    // requests overlap.
    for (int round = 0; round < 6; ++round) {
        for (const auto& [who, token] : tokens) {
            const QString email = who.section(u'|', 0, 0);
            const QString device = who.section(u'|', 1, 1);
            Json mutations = Json::array();
            for (int row = 0; row < 10; ++row) {
                // The id names account, device, round and row, so no two pushes write the same
                // record and the number of rows can be foretold.
                const QString id =
                    QStringLiteral("%1-%2-%3-%4").arg(email.section(u'@', 0, 0), device).arg(round).arg(row);
                const Json record = recordOf(QStringLiteral("school_classes"), id);
                // The clock's counter is round * 10 + row: row 3 of round 2 gets 23. A device
                // therefore uses no counter twice.
                mutations.push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                           stamped(record, hlc(1, device, round * 10 + row))));
            }
            // Counted when sent, not when answered, which holds because the test goes on to
            // compare only if all requests were answered.
            expectedRows[email] += 10;
            expect200(manager.post(request(token, QStringLiteral("/sync/")),
                                   QByteArray::fromStdString(envelope(device, Json(), mutations).dump())),
                      QStringLiteral("push ") + who);
            expect200(manager.get(request(token, QStringLiteral("/auth/status"))), QStringLiteral("status ") + who);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return answered == sent; }, 60000)) << answered << " of " << sent;
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();

    // Small pages: a seq given twice would make a page boundary skip a row.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"page_size", 7}});
    // One device for each account is enough, as a pull brings the rows of the whole account. At 7
    // rows a page, 120 rows need at least 18 pages, which gives many boundaries at which a row
    // could be lost.
    for (const auto& [who, token] : tokens) {
        if (who.section(u'|', 1, 1) != kDevice) {
            continue;
        }
        std::map<std::string, int> seen;
        Json cursor;
        // Starts with a null cursor and no mutations, then hands each next_cursor back as it came.
        // A missing key reads as null through value(), so it ends the loop as a null cursor does.
        do {
            const HttpResult page =
                call("POST", QStringLiteral("/sync/"), token, envelope(kDevice, Json(), Json::array(), cursor));
            ASSERT_EQ(page.status, 200) << page.body.toStdString();
            const Json answer = page.json();
            for (const Json& row : answer["school_classes"]) {
                ++seen[row["id"].get<std::string>()];
            }
            cursor = answer.value("next_cursor", Json());
        } while (!cursor.is_null());
        const QString email = who.section(u'|', 0, 0);
        // The number of distinct ids shows that nothing is missing, and the loop below that
        // nothing came twice. A plain total could hide one of each.
        EXPECT_EQ(int(seen.size()), expectedRows[email]) << email.toStdString();
        for (const auto& [id, times] : seen) {
            EXPECT_EQ(times, 1) << id;
        }
    }
}

}  // namespace
}  // namespace sorvantik::server::test
