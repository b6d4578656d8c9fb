#pragma once

#include "app/core/database/sql_executor.h"

#include <QCoroTask>
#include <QStringList>

namespace sorvantik {

// Runs schema statements in order in one trip to the worker, all or none; the first failure ends the run.
inline QCoro::Task<void> runStatements(const SqlExecutor& executor, QStringList statements)
{
    QList<SqlStatement> batch;
    batch.reserve(statements.size());
    for (QString& statement : statements) {
        batch.append(SqlStatement(StatementKind::custom, std::move(statement)));
    }
    auto done = executor.batch(std::move(batch));
    co_await done;
}

}  // namespace sorvantik
