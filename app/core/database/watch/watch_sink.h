#pragma once

#include "app/core/database/connection/row_reader.h"
#include "app/core/database/connection/sqlite_session.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace sorvantik {

// Where the results of one watched query go, on the main thread: its rows as SqlRows, or the values
// a reader built from them on the worker.
class WatchSink
{
public:
    virtual ~WatchSink() = default;

    struct Run
    {
        SqlStatement select;
        std::shared_ptr<RowReader> reader;
    };

    // A new reader for one run, or null: the run's rows then arrive as SqlRows.
    virtual std::shared_ptr<RowReader> newReader() { return nullptr; }
    // The table whose changed rows this sink can read again alone (none: every run reads the whole select).
    virtual QString narrowedTable() const { return {}; }
    // What one run reads: the whole select, or for `changedRows` (rowids of narrowedTable(), given only
    // when nothing else the query reads was written) the sink's narrower select over just those rows.
    virtual Run newRun(const SqlStatement& whole, const std::optional<QList<qint64>>& changedRows)
    {
        Q_UNUSED(changedRows);
        return Run{whole, newReader()};
    }
    // After add(): the narrowed run could not be merged into the last result; the whole select runs next.
    virtual bool takeWholeRunWanted() { return false; }
    // Rows were written that no run was told of (a commit during the run): the next whole run may reuse
    // none of the rows kept.
    virtual void forgetRows() {}
    // One run's result; `reader` is the one newReader() gave for that run (or null).
    virtual void add(StatementResult& result, RowReader* reader) = 0;
    virtual void addError(std::exception_ptr error) = 0;
    virtual void close() = 0;
};

}  // namespace sorvantik
