#pragma once

#include "app/core/database/connection/async_latch.h"
#include "app/core/database/connection/db_worker.h"
#include "app/core/database/watch/stuck_wait_watch.h"
#include "packages/core/app_error.h"
#include "packages/schema/sql_value.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class DbConnection;

// Awaits one job on the connection's worker; yields what the job produced or rethrows its error.
// It shares the job (result and waiter) with the worker, not the connection: the result comes back
// through the application object, so a connection destroyed while the job is in flight still resumes
// its caller (with the closed error when the job never ran). Holding the connection instead would keep
// it, and every caller queued behind an abandoned transaction, alive and waiting for ever.
template<typename Job>
class DbJobAwaiter
{
public:
    DbJobAwaiter(std::weak_ptr<DbConnection> connection, std::shared_ptr<Job> job, std::exception_ptr refused)
        : m_connection(connection)
        , m_job(std::move(job))
        , m_refused(std::move(refused))
    {
    }
    bool await_ready() const noexcept { return m_refused != nullptr; }
    bool await_suspend(std::coroutine_handle<> handle);
    auto await_resume()
    {
        if (m_refused) {
            std::rethrow_exception(m_refused);
        }
        if (m_job->error) {
            std::rethrow_exception(m_job->error);
        }
        return m_job->take();
    }

private:
    std::weak_ptr<DbConnection> m_connection;
    std::shared_ptr<Job> m_job;
    std::exception_ptr m_refused;
};

class StatementJob final : public DbJob
{
public:
    StatementJob(quint64 scope, SqlStatement statement, bool wantReadTables)
        : DbJob(scope)
        , m_statement(std::move(statement))
        , m_wantReadTables(wantReadTables)
    {
    }
    void run(SqliteSession& session) override { m_result = session.execute(m_statement, m_wantReadTables); }
    StatementResult take() { return std::move(m_result); }

private:
    SqlStatement m_statement;
    bool m_wantReadTables;
    StatementResult m_result;
};

class BatchJob final : public DbJob
{
public:
    BatchJob(quint64 scope, QList<SqlStatement> statements)
        : DbJob(scope)
        , m_statements(std::move(statements))
    {
    }
    void run(SqliteSession& session) override { session.executeBatch(m_statements); }
    void take() {}

private:
    QList<SqlStatement> m_statements;
};

class RowsJob final : public DbJob
{
public:
    RowsJob(quint64 scope, SqlStatement statement, QList<QList<SqlValue>> rows)
        : DbJob(scope)
        , m_statement(std::move(statement))
        , m_rows(std::move(rows))
    {
    }
    void run(SqliteSession& session) override { m_changes = session.executeRows(m_statement, m_rows); }
    qint64 take() { return m_changes; }

private:
    SqlStatement m_statement;
    QList<QList<SqlValue>> m_rows;
    qint64 m_changes = 0;
};

class CallJob final : public DbJob
{
public:
    CallJob(quint64 scope, std::function<void(SqliteSession&)> call)
        : DbJob(scope)
        , m_call(std::move(call))
    {
    }
    void run(SqliteSession& session) override { m_call(session); }
    void take() {}

private:
    std::function<void(SqliteSession&)> m_call;
};

// One connection to one database file: a worker thread that owns the SQLite handle, and the opening
// that runs once, before any other statement. Lives on the main thread; statements are awaited there.
class DbConnection : public QObject, public std::enable_shared_from_this<DbConnection>
{
    Q_OBJECT

public:
    enum class State { idle, opening, open, failed, closing, closed };

    // Runs after the file was opened, before any other statement; its statements use `openingScope`.
    using OpeningSteps = std::function<QCoro::Task<void>(DbConnection& connection, quint64 openingScope)>;

    // Looks the path up and starts the worker only when the first statement asks for the opening.
    static std::shared_ptr<DbConnection> lazy(std::function<QString()> pathSource);
    // Starts the worker for the path at once; the file is opened by the first statement.
    static std::shared_ptr<DbConnection> forFile(const QString& path);

    // Jobs still queued fail with the closed error; the one running finishes. Every caller resumes.
    ~DbConnection() override;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::open; }
    // Empty until the path was looked up.
    const QString& path() const { return m_path; }

    // The first caller's steps run; later callers wait for that opening and share its outcome.
    // A failed opening stays failed: every later statement gets the same error.
    QCoro::Task<void> ensureOpen(OpeningSteps steps);

    // A fresh scope id for a running write.
    quint64 newScope() { return ++m_lastScope; }

    DbJobAwaiter<StatementJob> run(SqlStatement statement, quint64 scope, bool wantReadTables = false);
    DbJobAwaiter<BatchJob> runBatch(QList<SqlStatement> statements, quint64 scope);
    DbJobAwaiter<RowsJob> runRows(SqlStatement statement, QList<QList<SqlValue>> rows, quint64 scope);
    DbJobAwaiter<CallJob> call(std::function<void(SqliteSession&)> call, quint64 scope);

    // Lets the worker drop this hold on what a job built there (DbWorker::dispose); without a worker,
    // dropped here.
    void dispose(std::shared_ptr<void> garbage);

    // Lets queued jobs finish, closes the handle and ends the worker. Later statements fail.
    QCoro::Task<void> close();

    // Completes when every connection to `path` that began closing has closed.
    static QCoro::Task<void> closedEverywhere(const QString& path);

    // With `mayWait`, a job the idle worker runs at once comes back finished (handedBack), its
    // committed tables already told; otherwise its result and waiter travel back as an event.
    DbWorker::Posted post(std::shared_ptr<DbJob> job, bool mayWait = false);

Q_SIGNALS:
    // Tables written by a committed transaction or by a statement outside one, and the rows written in them.
    void tablesCommitted(const QSet<QString>& tables, const RowChanges& rows = {});

private:
    class Deliveries;

    explicit DbConnection(std::function<QString()> pathSource);

    void startWorker();
    std::exception_ptr refusal(quint64 scope) const;
    template<typename Job>
    DbJobAwaiter<Job> submit(std::shared_ptr<Job> job);

    std::function<QString()> m_pathSource;
    QString m_path;
    State m_state = State::idle;
    AsyncLatch m_opened;
    AsyncLatch m_closed;
    quint64 m_lastScope = 1;
    std::unique_ptr<DbWorker> m_worker;
};

template<typename Job>
bool DbJobAwaiter<Job>::await_suspend(std::coroutine_handle<> handle)
{
    m_job->waiter = handle;
    if constexpr (StuckWaitWatch::enabled) {
        m_job->origin = StackTrace::current();
    }
    const auto connection = m_connection.lock();
    switch (connection ? connection->post(m_job, true) : DbWorker::Posted::refused) {
    case DbWorker::Posted::refused:
        m_refused = std::make_exception_ptr(StateError(QStringLiteral("Die Datenbankverbindung ist geschlossen.")));
        return false;
    case DbWorker::Posted::handedBack:
        // Finished while the caller waited: it goes on at once, without an event.
        return false;
    case DbWorker::Posted::queued:
        break;
    }
    return true;
}

}  // namespace sorvantik
