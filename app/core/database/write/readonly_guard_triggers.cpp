/*
 * Builds and runs the SQL triggers that make SQLite itself refuse writes to synchronised tables;
 * the marker in their message is what isReadonlyDbException later finds.
 */
#include "app/core/database/write/readonly_guard_triggers.h"

#include "app/core/database/write/readonly_marker.h"
#include "app/core/database/run_statements.h"
#include "packages/sync/sync_contract.h"

namespace sorvantik {

QStringList readonlyGuardTriggerStatements(const QString& table)
{
    QStringList statements;
    for (const QString& operation : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
        // For table notes and INSERT the name is tr_notes_readonly_insert; the table goes in
        // unquoted, so it must be a plain identifier. If sync_context has no row, both subselects
        // give NULL, the WHEN condition is not true and the write passes. ABORT undoes the refused
        // statement but leaves its transaction open.
        statements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_") + table + QStringLiteral("_readonly_")
                          + operation.toLower() + QStringLiteral(" BEFORE ") + operation + QStringLiteral(" ON ")
                          + table
                          + QStringLiteral(" FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1"
                                           " AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0"
                                           " BEGIN SELECT RAISE(ABORT, '")
                          + QLatin1String(kReadonlyMarker) + QStringLiteral("'); END"));
    }
    return statements;
}

QStringList readonlyGuardTriggerStatements()
{
    QStringList statements;
    for (const QString& table : syncRelevantTables()) {
        statements.append(readonlyGuardTriggerStatements(table));
    }
    return statements;
}

QCoro::Task<void> createReadonlyGuardTriggers(const SqlExecutor& executor)
{
    return runStatements(executor, readonlyGuardTriggerStatements());
}

}  // namespace sorvantik
