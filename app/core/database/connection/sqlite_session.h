#pragma once

#include "packages/schema/sql_value.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace sorvantik {

class RowReader;

// The rows one commit wrote in one table (updated, deleted or inserted), named by rowid while they are
// few: a watch of that table may then read just those rows again.
struct TableRowChanges
{
    QList<qint64> rowids;
    // More rows were written than are named: the table counts as changed whole.
    bool whole = false;
};
using RowChanges = QHash<QString, TableRowChanges>;

struct StatementResult
{
    SqlRows rows;
    qint64 lastInsertRowid = 0;
    qint64 changes = 0;
    // The tables a select reads (views resolved to their tables); filled only when asked for.
    QSet<QString> readTables;
};

// The SQLite handle of one connection and everything that touches it. Lives on the connection's
// worker thread only; no member is safe to use from another thread.
class SqliteSession
{
public:
    SqliteSession() = default;
    ~SqliteSession();
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // Opens (and creates) the file with extended result codes and the change hooks installed.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    // With a reader, the rows go to it as they are stepped and the result holds none.
    StatementResult execute(const SqlStatement& statement, bool wantReadTables, RowReader* reader = nullptr);
    // Runs the statements atomically: in a transaction of their own, or in a savepoint when one is open.
    void executeBatch(const QList<SqlStatement>& statements);
    // One statement over each row of parameters, atomically as executeBatch; yields the changed rows.
    qint64 executeRows(const SqlStatement& statement, const QList<QList<SqlValue>>& rows);

    bool inTransaction() const;
    // The tables written since the last call, when no transaction is open any more (otherwise empty);
    // with them, the rows written in each.
    QSet<QString> takeCommittedTables(RowChanges* rows = nullptr);

    // Hook entry points (called by SQLite on this thread).
    void noteWrite(int operation, const char* table, qint64 rowid);
    void noteRead(const char* table);
    void noteRollback();
    void noteDrop() { m_dropping = true; }
    bool takeDrop() { return std::exchange(m_dropping, false); }

private:
    struct Prepared
    {
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<const SqlColumns> columns;
        QSet<QString> readTables;
        bool cached = false;
        // Rows of the last run: the next run's result is reserved for as many.
        qsizetype lastRows = 0;
    };

    Prepared* prepare(const SqlStatement& statement, Prepared& scratch, bool& moreFollows);
    void runPrepared(Prepared& prepared, const SqlStatement& statement, const QList<SqlValue>& args,
                     StatementResult* result, RowReader* reader = nullptr);
    template<typename Steps>
    void atomically(Steps steps);
    [[noreturn]] void fail(const QString& sql) const;
    void simple(const char* sql);
    void clearCache();

    sqlite3* m_db = nullptr;
    QHash<QString, Prepared> m_cache;
    QSet<QString> m_writtenTables;
    RowChanges m_writtenRows;
    std::string m_lastWritten;
    // The entry of m_lastWritten in m_writtenRows (refreshed whenever the table changes).
    TableRowChanges* m_lastRows = nullptr;
    QSet<QString>* m_collectReads = nullptr;
    bool m_dropping = false;
};

}  // namespace sorvantik
