#pragma once

#include "app/core/database/connection/sqlite_session.h"
#include "packages/core/stack_trace.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
    // The coroutine that waits for the job; resumed on the thread that owns the connection.
    std::coroutine_handle<> waiter;
    // Debug builds: where the job was sent from, told when it waits too long behind a running write.
    StackTrace origin;

private:
    friend class DbWorker;
    quint64 m_scope;
    std::chrono::steady_clock::time_point m_queuedAt;
    bool m_reportedStuck = false;
};

// The thread that owns one SQLite handle and runs the jobs of its connection one at a time.
class DbWorker
{
public:
    // Both callbacks run on the worker thread; they hand the result over to the owner's thread.
    using JobDone = std::function<void(std::shared_ptr<DbJob>)>;
    using Closed = std::function<void()>;

    DbWorker(JobDone jobDone, Closed closed);
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    // False once closing has begun; the job is then not run.
    bool post(std::shared_ptr<DbJob> job);
    // Runs what can still run, fails the rest, closes the handle and ends the thread.
    void requestClose();
    // Runs nothing more: the job running finishes, every queued one fails; then as requestClose.
    void abandon();
    void join();

private:
    void loop();
    std::shared_ptr<DbJob> takeRunnable();
    // Called while waiting with the lock held: every queued job is then blocked by the open write.
    void reportStuckJobs();

    JobDone m_jobDone;
    Closed m_closed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<DbJob>> m_jobs;
    quint64 m_openScope = 0;
    bool m_closing = false;
    bool m_abandoned = false;
    SqliteSession m_session;
    std::thread m_thread;
};

}  // namespace sorvantik
