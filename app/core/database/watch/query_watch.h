#pragma once

#include "app/core/database/connection/sqlite_session.h"
#include "app/core/database/watch/watch_sink.h"
#include "packages/schema/sql_value.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

namespace sorvantik {

class AppDatabase;

// One listener's watched query: runs once the database is open, and again whenever a commit wrote
// one of the tables it reads (SQLite names them while preparing the query, views resolved).
// Re-runs do not pile up: changes during a run lead to exactly one more run. When a commit wrote only
// a few rows of the one table its sink follows by rowid, and nothing else the query reads, the re-run
// reads just those rows (the sink merges them into its last result); otherwise, and when the sink
// cannot merge them, it reads the whole select.
class QueryWatch : public std::enable_shared_from_this<QueryWatch>
{
public:
    QueryWatch(AppDatabase& database, SqlStatement select, std::unique_ptr<WatchSink> sink);

    // The opening first: when it fails, the listener gets that one error and the stream ends.
    void start();
    // The listener left.
    void stop() { m_stopped = true; }
    // The database closes: the stream ends.
    void end();
    // A commit wrote `tables` (`rows` of them): true when this watch is to run again now; a watch that
    // is running notes the change and runs once more by itself, whole.
    bool wantsRun(const QSet<QString>& tables, const RowChanges& rows = {});
    // Runs the queries of watches that wanted a run in one job on the worker and hands each its result.
    static void rerunTogether(AppDatabase& database, QList<std::shared_ptr<QueryWatch>> watches);

private:
    void deliver(StatementResult& result, RowReader* reader, std::exception_ptr error);
    // What the worker built for one run, let go of there once delivered: freeing it on this thread
    // would cost nearly as much as building it did on the worker.
    static void release(AppDatabase* database, StatementResult& result, std::shared_ptr<RowReader> reader);
    // The rows of the sink's narrowed table the next run may read alone, if any.
    std::optional<QList<qint64>> narrowingFor(const QSet<QString>& tables, const RowChanges& rows) const;
    QCoro::Task<void> openThenRun();
    QCoro::Task<void> runUntilClean();

    QPointer<AppDatabase> m_database;
    SqlStatement m_select;
    std::unique_ptr<WatchSink> m_sink;
    QSet<QString> m_reads;
    bool m_readsKnown = false;
    bool m_open = false;
    bool m_running = false;
    bool m_dirty = false;
    bool m_stopped = false;
    // Set by wantsRun for the run it asked for.
    std::optional<QList<qint64>> m_narrowedTo;
};

}  // namespace sorvantik
