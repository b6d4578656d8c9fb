#pragma once

#include "app/core/database/connection/row_reader.h"
#include "app/core/database/connection/sqlite_session.h"

#include <exception>
#include <memory>

namespace sorvantik {

// Where the results of one watched query go, on the main thread: its rows as SqlRows, or the values
// a reader built from them on the worker.
class WatchSink
{
public:
    virtual ~WatchSink() = default;

    // A new reader for one run, or null: the run's rows then arrive as SqlRows.
    virtual std::shared_ptr<RowReader> newReader() { return nullptr; }
    // One run's result; `reader` is the one newReader() gave for that run (or null).
    virtual void add(StatementResult& result, RowReader* reader) = 0;
    virtual void addError(std::exception_ptr error) = 0;
    virtual void close() = 0;
};

}  // namespace sorvantik
