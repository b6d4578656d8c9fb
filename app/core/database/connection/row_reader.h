#pragma once

#include "packages/schema/sql_value.h"

#include <memory>

struct sqlite3_stmt;

namespace sorvantik {

// Takes the rows of a select one by one while the worker steps through them, and builds its own
// values from the columns: no SqlRow is made in between, and nothing is copied again on the main
// thread. Made on the main thread for one run, filled on the worker, read on the main thread once
// the run is back.
class RowReader
{
public:
    virtual ~RowReader() = default;

    // Before the first row (not called for a result without rows). Every run of a cached statement
    // gives the same columns object; `expectedRows` is how many rows its last run gave.
    virtual void begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows) = 0;
    // One row; a throw ends the statement with that error.
    virtual void row(sqlite3_stmt* statement) = 0;
    // After the last row of a run that did not fail, also of one without rows.
    virtual void finish() {}
};

// The column in which a select names each row's rowid for a reader that keeps rows by it.
inline constexpr const char* kRowKeyColumn = "watch_rowid";

// The value of one column of the current row, as SqlRow holds it.
SqlValue columnValue(sqlite3_stmt* statement, int index);

}  // namespace sorvantik
