/*
 * Sends upserts to the executor as one statement over many argument rows if their texts are equal,
 * otherwise as a batch; an empty list sends nothing.
 */
#include "app/core/database/upsert.h"

namespace sorvantik {

QCoro::Task<void> runUpserts(const SqlExecutor& executor, QList<SqlStatement> statements)
{
    if (statements.isEmpty()) {
        co_return;
    }
    const SqlStatement& first = statements.first();
    const bool shared = std::all_of(statements.cbegin(), statements.cend(),
                                    [&](const SqlStatement& statement) { return statement.sql == first.sql; });
    if (!shared) {
        auto running = executor.batch(std::move(statements));
        co_await running;
        co_return;
    }
    // Copies kind and text, since first points into the list whose arguments are moved out below.
    SqlStatement statement(first.kind, first.sql);
    QList<QList<SqlValue>> rows;
    rows.reserve(statements.size());
    for (SqlStatement& each : statements) {
        rows.append(std::move(each.args));
    }
    auto running = executor.batchRows(std::move(statement), std::move(rows));
    co_await running;
}

}  // namespace sorvantik
