#pragma once

#include "app/core/database/database_health.h"
#include "app/core/database/db_scope.h"
#include "app/core/database/write/db_write_queue.h"
#include "app/core/database/sql_executor.h"
#include "app/core/database/write/statement_interceptor.h"
#include "app/core/database/tables/table_ref.h"
#include "app/core/database/task_outcome.h"
#include "app/core/database/write/write_seal.h"
#include "packages/core/app_error.h"
#include "packages/core/database_resource.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

namespace sorvantik {

class DbConnection;
class QueryWatch;
class RowReader;

// One statement of a group read in one job: its result, or the error it alone met.
struct ReadOutcome
{
    StatementResult result;
    std::exception_ptr error;
};

// What an action given to transaction/write yields: a QCoro::Task of its result.
template<typename Action>
using ScopedTask = std::invoke_result_t<Action&, DbScope&>;

// The app's database object: statements (it is itself the executor for statements outside a write),
// the FIFO write queue with its entry points, the write seal, the opening steps and the watches.
//
// Writes of more than one statement go through `transaction` or `write`; their action gets the
// write's DbScope and must use it (and pass it on) for every statement and nested write:
//
//     co_await db.transaction([&](DbScope& scope) -> QCoro::Task<void> {
//         co_await scope.insert(QStringLiteral("INSERT INTO ..."), id);
//         co_await db.transaction(scope, nested);      // a savepoint inside this transaction
//     });
//
// A nested call without the scope would wait behind the running write (statements) or queue behind
// it (writes) and never run (docs/ARCHITECTURE.md, "Async rules").
class AppDatabase : public QObject, public DatabaseResource, public SqlExecutor
{
    Q_OBJECT

public:
    using Interceptors = std::vector<std::shared_ptr<StatementInterceptor>>;

    static constexpr int schemaVersion = 17;
    static constexpr qint64 applicationId = 0x5356544B;  // "SVTK"

    // The main database on the shared connection (of the ConnectionSlot); opens at its first statement.
    AppDatabase(std::shared_ptr<DbConnection> connection, DatabaseHealth& health);
    // A database object on a new connection to another file (backup and restore): armed at once, with
    // a health of its own that nobody listens to. The caller closes it.
    static std::unique_ptr<AppDatabase> detached(const QString& path);
    ~AppDatabase() override;

    // Queues a transaction over the action; a failure rolls it back and is the result.
    template<typename Action>
    auto transaction(Action action) -> ScopedTask<Action>;
    // Inside a running write: at once, as a savepoint when a transaction is open (so its failure undoes
    // only its own statements), else as a transaction of its own.
    template<typename Action>
    auto transaction(DbScope& scope, Action action) -> ScopedTask<Action>;
    // Queues the action without a transaction: its statements commit one by one.
    template<typename Action>
    auto write(Action action) -> ScopedTask<Action>;
    template<typename Action>
    auto write(DbScope& scope, Action action) -> ScopedTask<Action>;
    // A transaction with change capture and the read-only triggers off (is_syncing = 1).
    template<typename Action>
    auto runWithoutOutbox(Action action) -> ScopedTask<Action>;
    template<typename Action>
    auto runWithoutOutbox(DbScope& scope, Action action) -> ScopedTask<Action>;
    // A transaction with the read-only flag lifted for the action, then restored.
    template<typename Action>
    auto runPrivileged(Action action) -> ScopedTask<Action>;
    template<typename Action>
    auto runPrivileged(DbScope& scope, Action action) -> ScopedTask<Action>;
    // Lets the wipe's writes pass, then seals. Not queued: the wipe runs it inside `write`.
    template<typename Action>
    auto duringWipe(Action action) -> std::invoke_result_t<Action&>
    {
        return m_seal.duringWipe(std::move(action));
    }

    void armWrites() { m_seal.arm(); }
    bool isSealed() const { return m_seal.isSealed(); }

    // Not queued; with a scope it reads that write's transaction.
    QCoro::Task<bool> isReadonly() const;
    QCoro::Task<bool> isReadonly(const DbScope& scope) const;
    // Queued; does nothing while sealed.
    QCoro::Task<void> setReadonly(bool readonly);
    QCoro::Task<void> setReadonly(DbScope& scope, bool readonly);

    // Opens the connection (running the schema steps) when nothing has opened it yet.
    QCoro::Task<void> ensureOpen();
    // Ends the watches and closes the connection.
    QCoro::Task<void> close();

    // The table object of a declared table, bound to this database.
    template<typename Table>
    TableRef<Table> table() const
    {
        return TableRef<Table>(*this);
    }

    DatabaseHealth& health() const { return *m_health; }
    DbConnection& connection() const { return *m_connection; }
    // The tables written by each commit on this database's connection.
    Stream<QSet<QString>> tableUpdates() const { return m_tableUpdates.stream(); }

    // The statement path of the executors and watches.
    QCoro::Task<StatementResult> runStatement(SqlStatement statement, quint64 scope, bool opening,
                                              bool wantReadTables = false);
    QCoro::Task<void> runBatch(QList<SqlStatement> statements, quint64 scope, bool opening);
    QCoro::Task<qint64> runBatchRows(SqlStatement statement, QList<QList<SqlValue>> rows, quint64 scope, bool opening);
    QCoro::Task<void> runControl(QString sql, quint64 scope, bool opening);
    // Selects outside any write, all in one job, each with the tables it reads; one failing does not
    // stop the others. A select with a reader (same position; none or null: SqlRows) gives its rows
    // to the reader on the worker.
    QCoro::Task<QList<ReadOutcome>> runReads(QList<SqlStatement> selects,
                                             QList<std::shared_ptr<RowReader>> readers = {});
    void registerWatch(const std::shared_ptr<QueryWatch>& watch);

protected:
    AppDatabase(std::shared_ptr<DbConnection> connection, DatabaseHealth* health,
                std::unique_ptr<DatabaseHealth> ownHealth);

private:
    friend class DbScope;

    template<typename Action>
    auto runTransaction(DbScope& scope, Action& action) -> ScopedTask<Action>;
    // The frame of every transaction, whatever its action returns (compiled once): BEGIN or a
    // savepoint one level deeper; then, after the action, COMMIT or RELEASE, or ROLLBACK when the
    // action or the commit failed. Yields the failure the transaction ends with, none once committed.
    static QCoro::Task<void> beginTransaction(DbScope& scope);
    static QCoro::Task<TaskOutcome<void>> endTransaction(DbScope& scope, std::exception_ptr actionError);
    template<typename Action>
    auto withoutOutbox(DbScope& scope, Action& action) -> ScopedTask<Action>;
    template<typename Action>
    auto privileged(DbScope& scope, Action& action) -> ScopedTask<Action>;
    void checkOwnScope(const DbScope& scope) const;
    quint64 newScope() const;

    QCoro::Task<void> runOpeningSteps(quint64 openingScope);
    void onTablesCommitted(const QSet<QString>& tables, const RowChanges& rows);

    std::unique_ptr<DatabaseHealth> m_ownHealth;
    DatabaseHealth* m_health;
    std::shared_ptr<DbConnection> m_connection;
    WriteSeal m_seal;
    DbWriteQueue m_queue;
    // Shared with the statements in flight, which may outlive this object.
    std::shared_ptr<const Interceptors> m_interceptors;
    // What the opening steps' statements meet.
    const std::shared_ptr<const Interceptors> m_noInterceptors = std::make_shared<const Interceptors>();
    std::vector<std::weak_ptr<QueryWatch>> m_watches;
    // Scopes of the writes running now.
    QSet<quint64> m_runningScopes;
    StreamController<QSet<QString>> m_tableUpdates;
    bool m_opened = false;
};

template<typename Action>
auto AppDatabase::transaction(Action action) -> ScopedTask<Action>
{
    const QPointer<AppDatabase> alive(this);
    auto turn = co_await m_queue.nextTurn();
    if (!alive) {
        throwDatabaseGone();
    }
    DbScope scope(*this, newScope(), Route::intercepted);
    co_return co_await runTransaction(scope, action);
}

template<typename Action>
auto AppDatabase::transaction(DbScope& scope, Action action) -> ScopedTask<Action>
{
    checkOwnScope(scope);
    co_return co_await runTransaction(scope, action);
}

template<typename Action>
auto AppDatabase::write(Action action) -> ScopedTask<Action>
{
    const QPointer<AppDatabase> alive(this);
    auto turn = co_await m_queue.nextTurn();
    if (!alive) {
        throwDatabaseGone();
    }
    DbScope scope(*this, newScope(), Route::intercepted);
    co_return co_await action(scope);
}

template<typename Action>
auto AppDatabase::write(DbScope& scope, Action action) -> ScopedTask<Action>
{
    checkOwnScope(scope);
    co_return co_await action(scope);
}

template<typename Action>
auto AppDatabase::runWithoutOutbox(Action action) -> ScopedTask<Action>
{
    auto body = [this, &action](DbScope& scope) { return withoutOutbox(scope, action); };
    co_return co_await transaction(body);
}

template<typename Action>
auto AppDatabase::runWithoutOutbox(DbScope& scope, Action action) -> ScopedTask<Action>
{
    auto body = [this, &action](DbScope& inner) { return withoutOutbox(inner, action); };
    co_return co_await transaction(scope, body);
}

template<typename Action>
auto AppDatabase::runPrivileged(Action action) -> ScopedTask<Action>
{
    auto body = [this, &action](DbScope& scope) { return privileged(scope, action); };
    co_return co_await transaction(body);
}

template<typename Action>
auto AppDatabase::runPrivileged(DbScope& scope, Action action) -> ScopedTask<Action>
{
    auto body = [this, &action](DbScope& inner) { return privileged(inner, action); };
    co_return co_await transaction(scope, body);
}

template<typename Action>
auto AppDatabase::runTransaction(DbScope& scope, Action& action) -> ScopedTask<Action>
{
    co_await beginTransaction(scope);
    auto outcome = co_await settle([&] { return action(scope); });
    (co_await endTransaction(scope, outcome.error)).take();
    co_return outcome.take();
}

template<typename Action>
auto AppDatabase::withoutOutbox(DbScope& scope, Action& action) -> ScopedTask<Action>
{
    // Nested in another one of the same write, capture is already off and must stay off after it.
    const bool outermost = scope.m_withoutOutbox == 0;
    if (outermost) {
        co_await scope.update(QStringLiteral("UPDATE sync_context SET is_syncing = 1"));
    }
    ++scope.m_withoutOutbox;
    auto outcome = co_await settle([&] { return action(scope); });
    --scope.m_withoutOutbox;
    if (outermost) {
        co_await scope.update(QStringLiteral("UPDATE sync_context SET is_syncing = 0"));
    }
    co_return outcome.take();
}

template<typename Action>
auto AppDatabase::privileged(DbScope& scope, Action& action) -> ScopedTask<Action>
{
    // Through the scope after every wait: the database object may be gone by then.
    const bool wasReadonly = co_await scope.database().isReadonly(scope);
    if (wasReadonly) {
        co_await scope.database().setReadonly(scope, false);
    }
    auto outcome = co_await settle([&] { return action(scope); });
    if (wasReadonly) {
        co_await scope.database().setReadonly(scope, true);
    }
    co_return outcome.take();
}

}  // namespace sorvantik
