#pragma once

#include "app/core/database/sql_executor.h"

#include <QCoroTask>
#include <QStringList>

namespace sorvantik {

// Runs schema statements one by one, in order; the first failure ends the run.
inline QCoro::Task<void> runStatements(const SqlExecutor& executor, QStringList statements)
{
    for (const QString& statement : statements) {
        auto done = executor.execute(statement);
        co_await done;
    }
}

}  // namespace sorvantik
