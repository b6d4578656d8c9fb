/*
 * Turns each call into an SqlStatement or a batch and hands it to the AppDatabase, together with
 * the executor's scope number and a flag for the opening route. The database is held weakly and
 * checked anew at each call, so a call after its destruction ends in throwDatabaseGone. Nothing of
 * the executor is touched after an await.
 */
#include "app/core/database/sql_executor.h"

#include "app/core/database/app_database.h"

namespace sorvantik {

void throwDatabaseGone()
{
    throw StateError(QStringLiteral("Die Datenbank ist geschlossen."));
}

SqlExecutor::SqlExecutor(AppDatabase& database, quint64 scope, Route route)
    : m_database(&database)
    , m_scope(scope)
    , m_route(route)
{
}

// For callers that must cope with a missing database without a throw, as the destructor of DbScope
// does.
AppDatabase* SqlExecutor::aliveDatabase() const
{
    return m_database.data();
}

// Called inside the coroutines below, this throw lands in the returned task and surfaces when that
// is awaited.
AppDatabase& SqlExecutor::database() const
{
    if (!m_database) {
        throwDatabaseGone();
    }
    return *m_database;
}

QCoro::Task<StatementResult> SqlExecutor::run(SqlStatement statement) const
{
    co_return co_await database().runStatement(std::move(statement), m_scope, m_route == Route::opening);
}

QCoro::Task<SqlRows> SqlExecutor::select(QString sql, QList<SqlValue> args) const
{
    // Straight to the database, not through run(): one coroutine less per statement.
    auto result = co_await database().runStatement(SqlStatement(StatementKind::select, std::move(sql), std::move(args)),
                                                   m_scope, m_route == Route::opening);
    // The rows are a member of the result, so without the move they would be copied.
    co_return std::move(result.rows);
}

QCoro::Task<qint64> SqlExecutor::insert(QString sql, QList<SqlValue> args) const
{
    const auto result = co_await database().runStatement(
        SqlStatement(StatementKind::insert, std::move(sql), std::move(args)), m_scope, m_route == Route::opening);
    co_return result.lastInsertRowid;
}

QCoro::Task<qint64> SqlExecutor::update(QString sql, QList<SqlValue> args) const
{
    const auto result = co_await database().runStatement(
        SqlStatement(StatementKind::update, std::move(sql), std::move(args)), m_scope, m_route == Route::opening);
    co_return result.changes;
}

QCoro::Task<qint64> SqlExecutor::remove(QString sql, QList<SqlValue> args) const
{
    const auto result = co_await database().runStatement(
        SqlStatement(StatementKind::remove, std::move(sql), std::move(args)), m_scope, m_route == Route::opening);
    co_return result.changes;
}

// Drops the whole result; a caller that needs something from it uses run() with the same
// statement.
QCoro::Task<void> SqlExecutor::execute(QString sql, QList<SqlValue> args) const
{
    co_await run(SqlStatement(StatementKind::custom, std::move(sql), std::move(args)));
}

QCoro::Task<void> SqlExecutor::batch(QList<SqlStatement> statements) const
{
    co_await database().runBatch(std::move(statements), m_scope, m_route == Route::opening);
}

QCoro::Task<qint64> SqlExecutor::batchRows(SqlStatement statement, QList<QList<SqlValue>> rows) const
{
    co_return co_await database().runBatchRows(std::move(statement), std::move(rows), m_scope,
                                               m_route == Route::opening);
}

// Carries scope and route like the other calls, but takes bare SQL without parameters and yields
// nothing.
QCoro::Task<void> SqlExecutor::control(QString sql) const
{
    co_await database().runControl(std::move(sql), m_scope, m_route == Route::opening);
}

}  // namespace sorvantik
