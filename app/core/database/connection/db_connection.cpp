#include "app/core/database/connection/db_connection.h"

#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <deque>
#include <mutex>

namespace sorvantik {

namespace {

constexpr quint64 kOpeningScope = 1;

// Connections that are closing, by absolute file path; a new opening of the same file waits for them.
QHash<QString, QList<AsyncLatch>>& closingConnections()
{
    static QHash<QString, QList<AsyncLatch>> closing;
    return closing;
}

QString absolutePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

std::exception_ptr closedError()
{
    return std::make_exception_ptr(StateError(QStringLiteral("Die Datenbankverbindung ist geschlossen.")));
}

}  // namespace

DbConnection::DbConnection(std::function<QString()> pathSource)
    : m_pathSource(std::move(pathSource))
{
}

std::shared_ptr<DbConnection> DbConnection::lazy(std::function<QString()> pathSource)
{
    return std::shared_ptr<DbConnection>(new DbConnection(std::move(pathSource)));
}

std::shared_ptr<DbConnection> DbConnection::forFile(const QString& path)
{
    auto connection = lazy([path] { return path; });
    connection->m_path = path;
    connection->startWorker();
    return connection;
}

DbConnection::~DbConnection()
{
    if (m_worker) {
        m_worker->abandon();
        m_worker.reset();
    }
}

// Results of the worker on their way to the main thread: one event carries every result that is
// ready when it runs. Shared by the worker and that event, not owned by the connection: a caller
// resumes even when the connection is gone by the time its job is done.
class DbConnection::Deliveries : public std::enable_shared_from_this<Deliveries>
{
public:
    explicit Deliveries(std::weak_ptr<DbConnection> connection)
        : m_connection(std::move(connection))
    {
    }

    // Worker thread.
    void add(std::shared_ptr<DbJob> job)
    {
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            post = !std::exchange(m_posted, true);
        }
        if (post) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
        }
    }

    // Any thread.
    bool pending()
    {
        std::lock_guard lock(m_mutex);
        return !m_jobs.empty();
    }

    // Main thread: one job at a time, so that pending() stays true until the last one is taken.
    void deliver()
    {
        for (;;) {
            std::shared_ptr<DbJob> job;
            {
                std::lock_guard lock(m_mutex);
                if (m_jobs.empty()) {
                    m_posted = false;
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            announce(m_connection, *job);
            if (job->waiter) {
                job->waiter.resume();
            }
        }
    }

    // The tables a job committed, told before its caller resumes.
    static void announce(const std::weak_ptr<DbConnection>& weak, const DbJob& job)
    {
        if (job.committedTables.isEmpty()) {
            return;
        }
        if (const auto connection = weak.lock()) {
            Q_EMIT connection->tablesCommitted(job.committedTables, job.committedRows);
        }
    }

private:
    const std::weak_ptr<DbConnection> m_connection;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<DbJob>> m_jobs;
    bool m_posted = false;
};

void DbConnection::startWorker()
{
    const auto deliveries = std::make_shared<Deliveries>(weak_from_this());
    m_worker = std::make_unique<DbWorker>([deliveries](std::shared_ptr<DbJob> job) { deliveries->add(std::move(job)); },
                                          [deliveries] { return deliveries->pending(); },
                                          [closed = m_closed] {
                                              QMetaObject::invokeMethod(
                                                  QCoreApplication::instance(), [closed]() mutable { closed.finish(); },
                                                  Qt::QueuedConnection);
                                          });
}

DbWorker::Posted DbConnection::post(std::shared_ptr<DbJob> job, bool mayWait)
{
    if (!m_worker) {
        return DbWorker::Posted::refused;
    }
    const auto posted = m_worker->post(job, mayWait);
    if (posted == DbWorker::Posted::handedBack) {
        Deliveries::announce(weak_from_this(), *job);
    }
    return posted;
}

void DbConnection::dispose(std::shared_ptr<void> garbage)
{
    if (m_worker) {
        m_worker->dispose(std::move(garbage));
    }
}

std::exception_ptr DbConnection::refusal(quint64 scope) const
{
    switch (m_state) {
    case State::open:
        return nullptr;
    case State::opening:
        return scope == kOpeningScope
                   ? nullptr
                   : std::make_exception_ptr(StateError(QStringLiteral("Die Datenbank wird noch geöffnet.")));
    case State::failed:
        return m_opened.error();
    case State::idle:
        return std::make_exception_ptr(StateError(QStringLiteral("Die Datenbank ist noch nicht geöffnet.")));
    case State::closing:
    case State::closed:
        return closedError();
    }
    return nullptr;
}

template<typename Job>
DbJobAwaiter<Job> DbConnection::submit(std::shared_ptr<Job> job)
{
    auto refused = refusal(job->scope());
    return DbJobAwaiter<Job>(weak_from_this(), std::move(job), std::move(refused));
}

DbJobAwaiter<StatementJob> DbConnection::run(SqlStatement statement, quint64 scope, bool wantReadTables)
{
    return submit(std::make_shared<StatementJob>(scope, std::move(statement), wantReadTables));
}

DbJobAwaiter<BatchJob> DbConnection::runBatch(QList<SqlStatement> statements, quint64 scope)
{
    return submit(std::make_shared<BatchJob>(scope, std::move(statements)));
}

DbJobAwaiter<RowsJob> DbConnection::runRows(SqlStatement statement, QList<QList<SqlValue>> rows, quint64 scope)
{
    return submit(std::make_shared<RowsJob>(scope, std::move(statement), std::move(rows)));
}

DbJobAwaiter<CallJob> DbConnection::call(std::function<void(SqliteSession&)> call, quint64 scope)
{
    return submit(std::make_shared<CallJob>(scope, std::move(call)));
}

QCoro::Task<void> DbConnection::ensureOpen(OpeningSteps steps)
{
    // The opening goes on even when every owner lets go while it waits.
    const auto self = shared_from_this();
    switch (m_state) {
    case State::open:
        co_return;
    case State::opening:
        co_await m_opened.wait();
        co_return;
    case State::failed:
        // Tried again: a full disk or a folder that was not writable may have been mended since, and
        // the teacher must not need a restart for it.
        m_opened = AsyncLatch();
        break;
    case State::closing:
    case State::closed:
        std::rethrow_exception(closedError());
    case State::idle:
        break;
    }
    m_state = State::opening;
    std::exception_ptr failure;
    try {
        if (m_path.isEmpty()) {
            m_path = m_pathSource();
        }
        co_await closedEverywhere(m_path);
        if (!m_worker) {
            startWorker();
        }
        const QString path = m_path;
        // A failed opening may have left the handle open.
        auto openFile = call(
            [path](SqliteSession& session) {
                session.close();
                session.open(path);
            },
            kOpeningScope);
        co_await openFile;
        if (steps) {
            co_await steps(*this, kOpeningScope);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_state != State::opening) {
        // Closed while opening.
        failure = closedError();
    } else {
        m_state = failure ? State::failed : State::open;
    }
    m_opened.finish(failure);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> DbConnection::close()
{
    const auto self = shared_from_this();
    if (m_state == State::closed) {
        co_return;
    }
    if (m_state == State::closing) {
        co_await m_closed.wait();
        co_return;
    }
    const bool wasOpening = m_state == State::opening;
    m_state = State::closing;
    const QString key = m_path.isEmpty() ? QString() : absolutePath(m_path);
    if (!key.isEmpty()) {
        closingConnections()[key].append(m_closed);
    }
    if (wasOpening) {
        // The opening ends with the closed error at its next step; let it get there first.
        try {
            co_await m_opened.wait();
        } catch (...) {
        }
    }
    if (m_worker) {
        m_worker->requestClose();
        co_await m_closed.wait();
        m_worker.reset();
    } else {
        m_closed.finish();
    }
    m_state = State::closed;
    if (!key.isEmpty()) {
        auto& list = closingConnections()[key];
        list.removeIf([&](const AsyncLatch& latch) { return latch.isDone(); });
        if (list.isEmpty()) {
            closingConnections().remove(key);
        }
    }
}

QCoro::Task<void> DbConnection::closedEverywhere(const QString& path)
{
    const auto pending = closingConnections().value(absolutePath(path));
    for (const AsyncLatch& latch : pending) {
        co_await latch.wait();
    }
}

}  // namespace sorvantik
