#pragma once

#include "app/core/database/sql_executor.h"

namespace sorvantik {

// The handle of one running write (a queued `write` or `transaction`, or the schema steps). Its
// statements and the transactions nested through it run at once, inside the write; it is passed by
// reference to the write's action and lives as long as the write runs.
class DbScope final : public SqlExecutor
{
public:
    DbScope(const DbScope&) = delete;
    DbScope& operator=(const DbScope&) = delete;

    // Open transactions and savepoints of this write.
    int transactionDepth() const { return m_depth; }

private:
    friend class AppDatabase;

    // The database knows its running writes: it ends their transactions when it goes first.
    DbScope(AppDatabase& database, quint64 scope, Route route);
    ~DbScope();

    int m_depth = 0;
    // runWithoutOutbox calls of this write that are running.
    int m_withoutOutbox = 0;
};

}  // namespace sorvantik
