/*
 * Runs SQL for the application over a connection that several database objects may share. A
 * statement first makes sure the connection is open and migrated, then passes the interceptors,
 * goes to the connection, and has its failure translated on the way back. Writes are bracketed by
 * beginTransaction and endTransaction, which keep the nesting depth in the DbScope. Commits
 * reported by the connection rerun the affected watches. Since this object may be destroyed during
 * a wait, the coroutines copy what they need afterwards into locals.
 */
#include "app/core/database/app_database.h"

#include "app/core/database/app_database_schema.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/connection/row_reader.h"
#include "app/core/database/watch/query_watch.h"
#include "app/core/database/write/readonly_guard_interceptor.h"
#include "app/core/database/write/write_seal_interceptor.h"

namespace sorvantik {

namespace {

// The database object of backup and restore; it has no behaviour of its own.
class DetachedAppDatabase final : public AppDatabase
{
public:
    explicit DetachedAppDatabase(const QString& path)
        : AppDatabase(openDatabaseFile(path), nullptr, std::make_unique<DatabaseHealth>())
    {
    }
};

// The read-only flag as the executor (a running write, or none) sees it.
QCoro::Task<bool> readonlyFlag(const SqlExecutor& executor)
{
    const SqlRows rows = co_await executor.select(QStringLiteral("SELECT is_readonly FROM sync_context LIMIT 1"));
    co_return !rows.isEmpty() && rows.first().at(0) == SqlValue(qint64(1));
}

// A statement's failure as the caller sees it: passed through the interceptors from the innermost out.
std::exception_ptr translated(const AppDatabase::Interceptors& interceptors, std::exception_ptr error)
{
    for (auto it = interceptors.rbegin(); it != interceptors.rend(); ++it) {
        error = (*it)->translateError(error);
    }
    return error;
}

[[noreturn]] void rethrowTranslated(const AppDatabase::Interceptors& interceptors, std::exception_ptr error)
{
    std::rethrow_exception(translated(interceptors, std::move(error)));
}

}  // namespace

AppDatabase::AppDatabase(std::shared_ptr<DbConnection> connection, DatabaseHealth& health)
    : AppDatabase(std::move(connection), &health, nullptr)
{
}

// The database is itself an executor, with scope 0 for statements outside a running write.
// m_health points to the caller's object or, if there is none, to the one owned here.
AppDatabase::AppDatabase(std::shared_ptr<DbConnection> connection, DatabaseHealth* health,
                         std::unique_ptr<DatabaseHealth> ownHealth)
    : SqlExecutor(*this, 0, Route::intercepted)
    , m_ownHealth(std::move(ownHealth))
    , m_health(health ? health : m_ownHealth.get())
    , m_connection(std::move(connection))
{
    // The list is const and shared, so a running statement can keep its own reference to it across
    // a wait.
    m_interceptors = std::make_shared<const Interceptors>(
        Interceptors{std::make_shared<WriteSealInterceptor>(m_seal), std::make_shared<ReadonlyGuardInterceptor>()});
    connect(m_connection.get(), &DbConnection::tablesCommitted, this, &AppDatabase::onTablesCommitted);
}

std::unique_ptr<AppDatabase> AppDatabase::detached(const QString& path)
{
    auto database = std::make_unique<DetachedAppDatabase>(path);
    database->armWrites();
    return database;
}

AppDatabase::~AppDatabase()
{
    // A write still running when its database goes can no longer end its transaction; the worker does
    // it, or every later statement on the shared connection would wait behind it.
    for (const quint64 scope : std::as_const(m_runningScopes)) {
        // The job captures nothing, since it may run after this object is gone. It asks
        // inTransaction first because SQLite reports an error for a ROLLBACK without a
        // transaction.
        m_connection->post(std::make_shared<CallJob>(scope, [](SqliteSession& session) {
            if (session.inTransaction()) {
                session.execute(SqlStatement(StatementKind::custom, QStringLiteral("ROLLBACK")), false);
            }
        }));
    }
}

quint64 AppDatabase::newScope() const
{
    return m_connection->newScope();
}

// Compares addresses: a scope belongs to exactly the object that it names, even if another
// database uses the same connection.
void AppDatabase::checkOwnScope(const DbScope& scope) const
{
    if (&scope.database() != this) {
        throw ArgumentError(QStringLiteral("Der Schreibvorgang gehört zu einer anderen Datenbank."),
                            QStringLiteral("scope"));
    }
}

// The depth before the call picks the statement: 0 begins the real transaction, 1 sets
// sorvantik_sp1 inside it. The depth rises only after success, so a failed begin leaves the scope
// as it was.
QCoro::Task<void> AppDatabase::beginTransaction(DbScope& scope)
{
    const int depth = scope.m_depth;
    // IMMEDIATE: two connections that read and then write would otherwise deadlock, and SQLite answers
    // that at once with "database is locked" instead of waiting out the busy time.
    const QString begin =
        depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT sorvantik_sp%1").arg(depth);
    co_await scope.control(begin);
    ++scope.m_depth;
}

// Counterpart of beginTransaction, reporting a failure in its result. Lowering the depth first
// yields the number used at the beginning: from 2 it falls to 1 and ends sorvantik_sp1, from 1 to
// 0 and ends the whole transaction.
QCoro::Task<TaskOutcome<void>> AppDatabase::endTransaction(DbScope& scope, std::exception_ptr actionError)
{
    const int depth = --scope.m_depth;
    const QString savepoint = QStringLiteral("sorvantik_sp%1").arg(depth);
    TaskOutcome<void> end{std::move(actionError)};
    // Without an action error the commit is tried; if it fails, its error takes that place and the
    // rollback below still runs, as a failed COMMIT can leave the transaction open.
    if (!end.error) {
        const QString commitText = depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint;
        auto commit = co_await settle([&] { return scope.control(commitText); });
        if (!commit.error) {
            co_return end;
        }
        end.error = commit.error;
    }
    // A failed rollback leaves nothing to add: the action's error is what the caller needs.
    const QString rollback =
        depth == 0 ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(savepoint);
    // For a savepoint the text holds two statements, because ROLLBACK TO undoes the changes but
    // leaves the savepoint on SQLite's stack until RELEASE.
    co_await settle([&] { return scope.control(rollback); });
    co_return end;
}

QCoro::Task<void> AppDatabase::ensureOpen()
{
    if (!m_connection->isOpen()) {
        // The opening (and every waiter on it) may outlive this object; the connection stays with it.
        const QPointer<AppDatabase> alive(this);
        const auto connection = m_connection;
        // The step checks `alive` itself because it may be called after the object that asked for
        // the opening has gone.
        auto opening = connection->ensureOpen([alive](DbConnection&, quint64 openingScope) {
            if (!alive) {
                throwDatabaseGone();
            }
            return alive->runOpeningSteps(openingScope);
        });
        co_await opening;
        if (!alive) {
            throwDatabaseGone();
        }
    }
    // Reached only after a successful opening; a failure leaves m_opened false, and the next
    // statement asks again.
    m_opened = true;
    m_seal.bootstrapDone();
}

QCoro::Task<void> AppDatabase::runOpeningSteps(quint64 openingScope)
{
    DbScope scope(*this, openingScope, Route::opening);
    // Awaited here instead of returned, so that `scope` lives in this frame until the migration
    // has finished with it.
    co_await AppDatabaseSchema::migration(*this, scope);
}

QCoro::Task<StatementResult> AppDatabase::runStatement(SqlStatement statement, quint64 scope, bool opening,
                                                       bool wantReadTables)
{
    // Statements of the opening skip ensureOpen, which would wait for the very opening they belong
    // to, and they skip the interceptors.
    if (opening) {
        co_return co_await m_connection->run(std::move(statement), scope, wantReadTables);
    }
    if (!m_opened) {
        co_await ensureOpen();
    }
    // Copies, so nothing of this object is touched after the await (it may be gone by then).
    const auto interceptors = m_interceptors;
    const auto connection = m_connection;
    // An interceptor refuses a statement by throwing; it then never reaches the connection. This
    // loop stands outside the try, so such an exception leaves untranslated.
    for (const auto& interceptor : *interceptors) {
        interceptor->beforeStatement(statement);
    }
    // The seal's state is taken at the moment of sending and travels with the statement.
    statement.mustOnlyRead = m_seal.isSealed();
    std::exception_ptr error;
    try {
        co_return co_await connection->run(std::move(statement), scope, wantReadTables);
    } catch (...) {
        error = std::current_exception();
    }
    rethrowTranslated(*interceptors, error);
}

QCoro::Task<void> AppDatabase::runBatch(QList<SqlStatement> statements, quint64 scope, bool opening)
{
    if (!opening && !m_opened) {
        co_await ensureOpen();
    }
    // The opening gets the list m_noInterceptors, so the loop and the translation below need no
    // special case.
    const auto interceptors = opening ? m_noInterceptors : m_interceptors;
    const auto connection = m_connection;
    // The interceptors see the complete list before the first statement runs, so a refusal leaves
    // nothing half done.
    for (const auto& interceptor : *interceptors) {
        interceptor->beforeBatch(statements);
    }
    std::exception_ptr error;
    try {
        co_await connection->runBatch(std::move(statements), scope);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    rethrowTranslated(*interceptors, error);
}

QCoro::Task<qint64> AppDatabase::runBatchRows(SqlStatement statement, QList<QList<SqlValue>> rows, quint64 scope,
                                              bool opening)
{
    if (!opening && !m_opened) {
        co_await ensureOpen();
    }
    const auto interceptors = opening ? m_noInterceptors : m_interceptors;
    const auto connection = m_connection;
    // One statement is enough for the check, since the rows change only its bound values and not
    // its text.
    const QList<SqlStatement> asBatch{statement};
    for (const auto& interceptor : *interceptors) {
        interceptor->beforeBatch(asBatch);
    }
    std::exception_ptr error;
    try {
        co_return co_await connection->runRows(std::move(statement), std::move(rows), scope);
    } catch (...) {
        error = std::current_exception();
    }
    rethrowTranslated(*interceptors, error);
}

// Sends transaction control such as BEGIN or COMMIT past the interceptors; failures come back as
// the connection threw them.
QCoro::Task<void> AppDatabase::runControl(QString sql, quint64 scope, bool opening)
{
    if (!opening && !m_opened) {
        co_await ensureOpen();
    }
    const auto connection = m_connection;
    co_await connection->run(SqlStatement(StatementKind::custom, std::move(sql)), scope);
}

// Runs several selects in a single job on the connection and returns one outcome for each, in the
// order given. A select that fails stores its error in its own outcome and does not stop the
// others.
QCoro::Task<QList<ReadOutcome>> AppDatabase::runReads(QList<SqlStatement> selects,
                                                      QList<std::shared_ptr<RowReader>> readers)
{
    if (!m_opened) {
        co_await ensureOpen();
    }
    const auto interceptors = m_interceptors;
    const auto connection = m_connection;
    // Shared with the job, which writes into it even if this coroutine no longer exists.
    auto outcomes = std::make_shared<QList<ReadOutcome>>(selects.size());
    const bool sealed = m_seal.isSealed();
    for (qsizetype i = 0; i < selects.size(); ++i) {
        selects[i].mustOnlyRead = sealed;
        // A refusal is stored instead of thrown; the job then skips this select.
        try {
            for (const auto& interceptor : *interceptors) {
                interceptor->beforeStatement(selects[i]);
            }
        } catch (...) {
            (*outcomes)[i].error = std::current_exception();
        }
    }
    // Fills up missing readers with null pointers, so readers[i] exists for each select.
    readers.resize(selects.size());
    auto readAll = [selects, readers, outcomes](SqliteSession& session) {
        for (qsizetype i = 0; i < selects.size(); ++i) {
            ReadOutcome& outcome = (*outcomes)[i];
            if (outcome.error) {
                continue;
            }
            try {
                outcome.result = session.execute(selects[i], true, readers[i].get());
            } catch (...) {
                outcome.error = std::current_exception();
            }
        }
    };
    auto reading = connection->call(readAll, 0);
    co_await reading;
    // Covers both sources of errors: refusals from the interceptors and failures in the session.
    for (ReadOutcome& outcome : *outcomes) {
        if (outcome.error) {
            outcome.error = translated(*interceptors, outcome.error);
        }
    }
    co_return std::move(*outcomes);
}

QCoro::Task<bool> AppDatabase::isReadonly() const
{
    return readonlyFlag(*this);
}

QCoro::Task<bool> AppDatabase::isReadonly(const DbScope& scope) const
{
    return readonlyFlag(scope);
}

QCoro::Task<void> AppDatabase::setReadonly(bool readonly)
{
    // A named local, so the lambda stays alive in this frame while write uses it.
    auto step = [this, readonly](DbScope& scope) { return setReadonly(scope, readonly); };
    co_await write(step);
}

QCoro::Task<void> AppDatabase::setReadonly(DbScope& scope, bool readonly)
{
    // A sealed database keeps its flag, and the caller gets no error.
    if (m_seal.isSealed()) {
        co_return;
    }
    const QString sql = QStringLiteral("UPDATE sync_context SET is_readonly = %1").arg(readonly ? 1 : 0);
    co_await scope.update(sql);
}

QCoro::Task<void> AppDatabase::close()
{
    // The list is emptied before the loop, so whatever end() sets off cannot disturb the
    // iteration. The watches end before the connection closes beneath them.
    for (const auto& weak : std::exchange(m_watches, {})) {
        if (auto watch = weak.lock()) {
            watch->end();
        }
    }
    const auto connection = m_connection;
    co_await connection->close();
}

// Watches are held weakly: their users decide how long they live, and expired entries are dropped
// here and at each reported commit.
void AppDatabase::registerWatch(const std::shared_ptr<QueryWatch>& watch)
{
    std::erase_if(m_watches, [](const std::weak_ptr<QueryWatch>& weak) { return weak.expired(); });
    m_watches.push_back(watch);
}

void AppDatabase::onTablesCommitted(const QSet<QString>& tables, const RowChanges& rows)
{
    std::erase_if(m_watches, [](const std::weak_ptr<QueryWatch>& weak) { return weak.expired(); });
    // Iterates over a copy, so a watch registered in the meantime cannot invalidate the loop.
    const auto watches = m_watches;
    QList<std::shared_ptr<QueryWatch>> due;
    for (const auto& weak : watches) {
        // lock() gives a strong reference, which keeps a due watch alive until it is handed to the
        // rerun.
        if (auto watch = weak.lock(); watch && watch->wantsRun(tables, rows)) {
            due.append(std::move(watch));
        }
    }
    if (!due.isEmpty()) {
        // Passed on as one group instead of one rerun for each watch.
        QueryWatch::rerunTogether(*this, std::move(due));
    }
    m_tableUpdates.add(tables);
}

}  // namespace sorvantik
