#pragma once

#include "app/core/database/connection/sqlite_session.h"
#include "packages/schema/sql_value.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

namespace sorvantik {

class AppDatabase;

// What a write, statement or watch gets when it resumes after its database object was destroyed.
[[noreturn]] void throwDatabaseGone();

// The statement entry points of one database, bound to one running write (DbScope) or to none (the
// AppDatabase itself). A statement from outside a write waits on the connection while a transaction
// of a write is open, so it never lands inside it; code running inside a write therefore passes that
// write's DbScope on to everything it awaits.
//
// Parameters are given as a QList<SqlValue> or as plain values (integers, booleans, texts,
// optionals for NULL): select(sql, id, 5).
class SqlExecutor
{
public:
    SqlExecutor(const SqlExecutor&) = delete;
    SqlExecutor& operator=(const SqlExecutor&) = delete;

    QCoro::Task<SqlRows> select(QString sql, QList<SqlValue> args = {}) const;
    // Yields the rowid of the last inserted row.
    QCoro::Task<qint64> insert(QString sql, QList<SqlValue> args = {}) const;
    // Update and remove yield the number of changed rows.
    QCoro::Task<qint64> update(QString sql, QList<SqlValue> args = {}) const;
    QCoro::Task<qint64> remove(QString sql, QList<SqlValue> args = {}) const;
    // A statement of its own kind (PRAGMA, CREATE, VACUUM INTO, ...).
    QCoro::Task<void> execute(QString sql, QList<SqlValue> args = {}) const;
    // Runs all statements or none: in a transaction of their own, or in a savepoint inside one. One
    // trip to the worker for them all: pages of upserts and updates go this way, not one by one.
    QCoro::Task<void> batch(QList<SqlStatement> statements) const;
    // One statement over many rows of parameters, prepared once, all rows or none as `batch`.
    // Yields the number of changed rows.
    QCoro::Task<qint64> batchRows(SqlStatement statement, QList<QList<SqlValue>> rows) const;
    QCoro::Task<StatementResult> run(SqlStatement statement) const;

    template<typename... A>
    requires(sizeof...(A) > 0) QCoro::Task<SqlRows> select(QString sql, const A&... args)
    const { return select(std::move(sql), sqlArgs(args...)); }
    template<typename... A>
    requires(sizeof...(A) > 0) QCoro::Task<qint64> insert(QString sql, const A&... args)
    const { return insert(std::move(sql), sqlArgs(args...)); }
    template<typename... A>
    requires(sizeof...(A) > 0) QCoro::Task<qint64> update(QString sql, const A&... args)
    const { return update(std::move(sql), sqlArgs(args...)); }
    template<typename... A>
    requires(sizeof...(A) > 0) QCoro::Task<qint64> remove(QString sql, const A&... args)
    const { return remove(std::move(sql), sqlArgs(args...)); }
    template<typename... A>
    requires(sizeof...(A) > 0) QCoro::Task<void> execute(QString sql, const A&... args)
    const { return execute(std::move(sql), sqlArgs(args...)); }

    // Throws a StateError once the database object is gone: a write or watch may resume after it.
    AppDatabase& database() const;
    // 0 outside a running write.
    quint64 scopeId() const { return m_scope; }

protected:
    enum class Route { intercepted, opening };

    SqlExecutor(AppDatabase& database, quint64 scope, Route route);
    ~SqlExecutor() = default;

    // Transaction control: passes no interceptor.
    QCoro::Task<void> control(QString sql) const;
    // Null once the database object is gone.
    AppDatabase* aliveDatabase() const;

private:
    QPointer<AppDatabase> m_database;
    quint64 m_scope;
    Route m_route;
};

}  // namespace sorvantik
