#include "app/core/database/connection/db_connection.h"

#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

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

void DbConnection::startWorker()
{
    // Results travel through the application object, not this one: a caller resumes even when the
    // connection is gone by the time its job is done.
    const std::weak_ptr<DbConnection> weak = weak_from_this();
    m_worker = std::make_unique<DbWorker>(
        [weak](std::shared_ptr<DbJob> job) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak, job = std::move(job)] {
                    if (const auto connection = weak.lock(); connection && !job->committedTables.isEmpty()) {
                        Q_EMIT connection->tablesCommitted(job->committedTables);
                    }
                    if (job->waiter) {
                        job->waiter.resume();
                    }
                },
                Qt::QueuedConnection);
        },
        [closed = m_closed] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [closed]() mutable { closed.finish(); }, Qt::QueuedConnection);
        });
}

bool DbConnection::post(std::shared_ptr<DbJob> job)
{
    return m_worker && m_worker->post(std::move(job));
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
    case State::failed:
        co_await m_opened.wait();
        co_return;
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
        auto openFile = call([path](SqliteSession& session) { session.open(path); }, kOpeningScope);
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
