/*
 * Builds each insert from a table name known only at run time: withSyncedTable picks the
 * declaration, whose reader and column mapping turn the JSON record into one statement.
 */
#include "app/core/database/tables/tests/synced_table_dispatch.h"

namespace sorvantik::test {

QCoro::Task<void> insertRecord(const SqlExecutor& executor, QString table, SyncRecordJson record)
{
    SqlStatement statement;
    withSyncedTable(table, [&]<typename Table>() {
        statement = insertStatement<Table>(Table::toColumns(SyncRecord<Table>::fromSyncJson(record)));
    });
    auto inserted = executor.run(statement);
    co_await inserted;
}

QCoro::Task<void> insertSamples(const SqlExecutor& executor)
{
    // Each insert is awaited before the next starts, so a row's parents are already stored.
    for (const SyncSample& sample : syncSamples()) {
        auto inserted = insertRecord(executor, QString::fromLatin1(sample.table), parseRecord(sample.record));
        co_await inserted;
    }
}

}  // namespace sorvantik::test
