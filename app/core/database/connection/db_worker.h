#pragma once

#include "app/core/database/connection/sqlite_session.h"
#include "packages/core/stack_trace.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvantik {

// One piece of work for a connection's worker. `scope` names the running write that sent it (0: none):
// while a transaction of one scope is open, the worker runs only that scope's jobs, so statements from
// outside can neither land inside the transaction nor read its uncommitted rows.
class DbJob
{
public:
    explicit DbJob(quint64 scope)
        : m_scope(scope)
    {
    }
    virtual ~DbJob() = default;

    virtual void run(SqliteSession& session) = 0;
    quint64 scope() const { return m_scope; }

    std::exception_ptr error;
    // Tables whose changes became durable with this job (it ended the transaction or ran outside one).
    QSet<QString> committedTables;
    // The rows written in those tables.
    RowChanges committedRows;
    // The coroutine that waits for the job; resumed on the thread that owns the connection.
    std::coroutine_handle<> waiter;
    // Debug builds: where the job was sent from, told when it waits too long behind a running write.
    StackTrace origin;

private:
    friend class DbWorker;
    quint64 m_scope;
    std::chrono::steady_clock::time_point m_queuedAt;
    bool m_reportedStuck = false;
    // Guarded by the worker's mutex: the caller waits for the job in post(), and whether it ran.
    bool m_handBack = false;
    bool m_finished = false;
    // m_finished of a job handed back, for its caller that looks without the mutex.
    std::atomic<bool> m_returned{false};
};

// The thread that owns one SQLite handle and runs the jobs of its connection one at a time.
//
// A job's result goes back to the owner's thread as an event. When the worker is idle and the job can
// run at once, the caller may instead wait for a short while (kHandBackBudget) until the worker hands
// the finished job back: no event, no wake-up of the owner's event loop. A job that takes longer goes
// back as an event as usual.
//
// Waking a sleeping thread costs more than a short statement; so each side looks before it sleeps,
// for a bounded time and pausing between looks, but only while the other side is known to be running:
// the caller for its result (kCallerSpin) when the worker was awake as the job came, the worker for a
// next job (kIdleSpin) after handing one back to its waiting caller, which often sends the next
// statement at once, or lets go of the rows first (freeing them does not end the look). Otherwise both
// block at once: an idle connection spins no more than that once.
class DbWorker
{
public:
    // Run on the worker thread. `jobDone` hands a result over to the owner's thread; `deliveriesPending`
    // says whether results handed over are still on their way there (a job handed back directly would
    // then overtake them).
    using JobDone = std::function<void(std::shared_ptr<DbJob>)>;
    using DeliveriesPending = std::function<bool()>;
    using Closed = std::function<void()>;

    // How long a caller waits at most for a job handed back to it; the first part spinning.
    static constexpr std::chrono::microseconds kHandBackBudget{500};
    // Long enough for a watch's re-read of a few dozen rows: sleeping and being woken again costs
    // the caller more than the rest of such a round trip.
    static constexpr std::chrono::microseconds kCallerSpin{200};
    // How long the worker looks for a next job before it sleeps.
    static constexpr std::chrono::microseconds kIdleSpin{50};
    static std::chrono::microseconds handBackBudget();
    // Tests choose the path: zero sends every result as an event, a long budget hands back every job
    // that runs at once.
    static void setHandBackBudget(std::chrono::microseconds budget);

    enum class Posted { refused, queued, handedBack };

    DbWorker(JobDone jobDone, DeliveriesPending deliveriesPending, Closed closed);
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    // Refused once closing has begun; the job is then not run. With `mayWait`, an idle worker runs the
    // job while the caller waits, and it comes back finished (handedBack) unless it takes longer than
    // the budget; then, as for every queued job, its result arrives through `jobDone`.
    Posted post(std::shared_ptr<DbJob> job, bool mayWait = false);
    // Drops the caller's hold on what a job built here (rows, say) on this thread when it has no job to
    // run: freed where it was allocated, and off the owner's thread. Dropped at once when closing.
    void dispose(std::shared_ptr<void> garbage);
    // Runs what can still run, fails the rest, closes the handle and ends the thread.
    void requestClose();
    // Runs nothing more: the job running finishes, every queued one fails; then as requestClose.
    void abandon();
    void join();

private:
    void loop();
    std::shared_ptr<DbJob> takeRunnable();
    // Marks the job finished; false when its caller waits for it in post() (then told here, the worker
    // already free for that caller's next job).
    bool finish(DbJob& job, std::unique_lock<std::mutex>& lock);
    // Before sleeping: looks for up to `budget` whether post(), dispose(), requestClose() or abandon() came.
    void spinForNews(std::unique_lock<std::mutex>& lock, std::chrono::microseconds budget);
    // Called while waiting with the lock held: every queued job is then blocked by the open write.
    void reportStuckJobs();

    JobDone m_jobDone;
    DeliveriesPending m_deliveriesPending;
    Closed m_closed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_handedBack;
    std::deque<std::shared_ptr<DbJob>> m_jobs;
    std::vector<std::shared_ptr<void>> m_garbage;
    // Counts post(), dispose(), requestClose() and abandon(); changed with the mutex held, read by the spinning worker.
    std::atomic<quint64> m_news{0};
    // A job is running, or its result is still being handed over.
    bool m_busy = false;
    // The last job went back to a caller that waited for it in post(): that caller is running now.
    bool m_callerResumed = false;
    // Worker thread: the end of its look for news after the last job it handed back.
    std::chrono::steady_clock::time_point m_lookUntil;
    // The worker runs or looks for news (not asleep); written with the mutex held.
    std::atomic<bool> m_awake{true};
    quint64 m_openScope = 0;
    bool m_closing = false;
    bool m_abandoned = false;
    SqliteSession m_session;
    std::thread m_thread;
};

}  // namespace sorvantik
