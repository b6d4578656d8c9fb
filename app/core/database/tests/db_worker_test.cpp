#include "app/core/database/connection/db_worker.h"
#include "app/core/database/tests/database_fixture.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

// Chooses the path a result takes for one test: handed back to a waiting caller, or sent as an event.
class HandBackBudget
{
public:
    explicit HandBackBudget(std::chrono::microseconds budget) { DbWorker::setHandBackBudget(budget); }
    ~HandBackBudget() { DbWorker::setHandBackBudget(DbWorker::kHandBackBudget); }
};

// The results a worker sends as events, seen on the worker thread.
class Sent
{
public:
    void add(std::shared_ptr<DbJob> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_arrived.notify_all();
    }
    // Blocks until `count` results were sent.
    std::vector<std::shared_ptr<DbJob>> await(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_jobs.size() >= count; });
        return m_jobs;
    }
    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_jobs.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::shared_ptr<DbJob>> m_jobs;
};

std::shared_ptr<CallJob> noting(int& runs)
{
    return std::make_shared<CallJob>(0, [&runs](SqliteSession&) { ++runs; });
}

class DbWorkerHandBackTest : public test::DatabaseTest
{
};

}  // namespace

// An idle worker gives the finished job straight back to its caller; while it is busy, or while earlier
// results are still on their way, the caller does not wait and the result goes as an event.
TEST(DbWorkerTest, HandsBackOnlyWhatRunsAtOnceBehindNoOtherResult)
{
    const HandBackBudget generous(std::chrono::seconds(30));
    Sent sent;
    bool deliveriesPending = false;
    DbWorker worker([&](std::shared_ptr<DbJob> job) { sent.add(std::move(job)); }, [&] { return deliveriesPending; },
                    [] {});
    int runs = 0;

    EXPECT_EQ(worker.post(noting(runs), true), DbWorker::Posted::handedBack);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sent.size(), 0u);

    std::promise<void> release;
    auto blocker = std::make_shared<CallJob>(0, [gate = release.get_future().share()](SqliteSession&) { gate.wait(); });
    EXPECT_EQ(worker.post(blocker, false), DbWorker::Posted::queued);
    auto behind = noting(runs);
    EXPECT_EQ(worker.post(behind, true), DbWorker::Posted::queued);
    release.set_value();
    const auto first = sent.await(2);
    EXPECT_EQ(first[0], blocker);
    EXPECT_EQ(first[1], behind);

    deliveriesPending = true;
    EXPECT_EQ(worker.post(noting(runs), true), DbWorker::Posted::queued);
    sent.await(3);
    EXPECT_EQ(runs, 3);

    worker.requestClose();
    worker.join();
    EXPECT_EQ(worker.post(noting(runs), true), DbWorker::Posted::refused);
}

// A caller resumes only once the worker is free again: each statement it sends right after one handed
// back to it is handed back as well, none goes the way of an event.
TEST(DbWorkerTest, CallerHandedBackHandsBackItsNextStatementToo)
{
    const HandBackBudget generous(std::chrono::seconds(30));
    Sent sent;
    DbWorker worker([&](std::shared_ptr<DbJob> job) { sent.add(std::move(job)); }, [] { return false; }, [] {});
    int runs = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(worker.post(noting(runs), true), DbWorker::Posted::handedBack) << i;
    }
    EXPECT_EQ(runs, 200);
    EXPECT_EQ(sent.size(), 0u);
}

// Handed back or sent as an event: callers resume in the order their statements ran, and the tables a
// statement committed are told before its caller goes on.
TEST_F(DbWorkerHandBackTest, EitherPathResumesCallersInOrderAfterTellingTheirTables)
{
    for (const auto budget : {std::chrono::microseconds(0), std::chrono::microseconds(30s)}) {
        SCOPED_TRACE(budget.count());
        const HandBackBudget path(budget);
        auto db = AppDatabase::detached(pathIn(QStringLiteral("order%1.sqlite").arg(budget.count())));
        test::waitFor(db->execute(QStringLiteral("CREATE TABLE notes (text TEXT)")));
        QStringList events;
        const Subscription told =
            db->tableUpdates().listen([&](const QSet<QString>& tables) { events.append(tables.values().join(',')); });
        auto insert = [&](QString text) -> QCoro::Task<void> {
            auto inserting = db->insert(QStringLiteral("INSERT INTO notes VALUES (?)"), text);
            co_await inserting;
            events.append(text);
        };
        auto a = insert(QStringLiteral("a"));
        auto b = insert(QStringLiteral("b"));
        auto c = insert(QStringLiteral("c"));
        test::waitFor(std::move(a));
        test::waitFor(std::move(b));
        test::waitFor(std::move(c));
        EXPECT_EQ(events, (QStringList{"notes", "a", "notes", "b", "notes", "c"}));
        test::waitFor(db->close());
    }
}

// Statements that yield no row (a PRAGMA that sets) between ones that yield exactly one, from several
// callers at once, on every path a result can take: handed back, sent as an event, and a budget so short
// that the caller often gives up waiting just as the worker finishes. No result is lost or mixed up.
TEST_F(DbWorkerHandBackTest, RowlessAndOneRowStatementsKeepTheirResultsOnEveryPathUnderStress)
{
    constexpr int callers = 4;
    constexpr int rounds = 100;
    for (const auto budget :
         {std::chrono::microseconds(0), std::chrono::microseconds(3), std::chrono::microseconds(30s)}) {
        SCOPED_TRACE(budget.count());
        const HandBackBudget path(budget);
        auto db = AppDatabase::detached(pathIn(QStringLiteral("pragma%1.sqlite").arg(budget.count())));
        auto faults = std::make_shared<QStringList>();
        auto oneCaller = [](AppDatabase* db, int caller, std::shared_ptr<QStringList> faults) -> QCoro::Task<void> {
            for (int round = 0; round < rounds; ++round) {
                const int version = caller * rounds + round + 1;
                auto setting = db->run(
                    SqlStatement(StatementKind::custom, QStringLiteral("PRAGMA user_version = %1").arg(version)));
                const StatementResult set = co_await setting;
                auto reading = db->select(QStringLiteral("PRAGMA user_version"));
                const SqlRows read = co_await reading;
                if (!set.rows.isEmpty() || read.size() != 1
                    || !read.first().optionalInteger(QStringLiteral("user_version"))) {
                    faults->append(
                        QStringLiteral("%1/%2: %3 %4").arg(caller).arg(round).arg(set.rows.size()).arg(read.size()));
                }
            }
        };
        std::vector<QCoro::Task<void>> running;
        for (int caller = 0; caller < callers; ++caller) {
            running.push_back(oneCaller(db.get(), caller, faults));
        }
        for (auto& task : running) {
            test::waitFor(std::move(task));
        }
        EXPECT_TRUE(faults->isEmpty()) << faults->join(u',').toStdString();
        test::waitFor(db->close());
    }
}

// What a caller lets go of is freed on the worker thread, which goes on serving jobs; garbage still
// queued when it closes is freed there too, and garbage that comes after is freed by the caller at once.
TEST(DbWorkerTest, DisposedGarbageIsFreedOnTheWorkerOrAtOnceOnceItClosed)
{
    const HandBackBudget generous(std::chrono::seconds(30));
    Sent sent;
    DbWorker worker([&](std::shared_ptr<DbJob> job) { sent.add(std::move(job)); }, [] { return false; }, [] {});
    std::thread::id workerThread;
    auto noteThread = std::make_shared<CallJob>(0, [&](SqliteSession&) { workerThread = std::this_thread::get_id(); });
    ASSERT_EQ(worker.post(noteThread, true), DbWorker::Posted::handedBack);
    ASSERT_NE(workerThread, std::this_thread::get_id());

    // A shared int whose deleter tells the thread it ran on.
    const auto tracked = [](std::promise<std::thread::id>& freedOn) {
        return std::shared_ptr<void>(new int(0), [&freedOn](void* value) {
            delete static_cast<int*>(value);
            freedOn.set_value(std::this_thread::get_id());
        });
    };
    const auto threadOf = [](std::promise<std::thread::id>& freedOn) {
        auto freed = freedOn.get_future();
        return freed.wait_for(10s) == std::future_status::ready ? freed.get() : std::thread::id();
    };

    std::promise<std::thread::id> first;
    worker.dispose(tracked(first));
    EXPECT_EQ(threadOf(first), workerThread);
    int runs = 0;
    EXPECT_EQ(worker.post(noting(runs), true), DbWorker::Posted::handedBack);
    EXPECT_EQ(runs, 1);

    std::promise<void> release;
    auto blocker = std::make_shared<CallJob>(0, [gate = release.get_future().share()](SqliteSession&) { gate.wait(); });
    EXPECT_EQ(worker.post(blocker, false), DbWorker::Posted::queued);
    std::promise<std::thread::id> queued;
    worker.dispose(tracked(queued));
    worker.requestClose();
    release.set_value();
    EXPECT_EQ(threadOf(queued), workerThread);
    worker.join();

    std::promise<std::thread::id> late;
    worker.dispose(tracked(late));
    EXPECT_EQ(threadOf(late), std::this_thread::get_id());
}
