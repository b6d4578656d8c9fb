/*
 * Builds and installs the triggers that log local changes of the synchronised tables. On insert,
 * update and delete they advance the clock row in sync_hlc and then write a row stamped with it to
 * sync_mutations_log, all within the statement that changed the data. capturedTables joins the
 * names of the sync contract with the declared columns, and createSyncTriggers runs the resulting
 * SQL as one batch.
 */
#include "app/core/database/sync_triggers.h"

#include "app/core/database/run_statements.h"
#include "app/core/database/schema_entities.h"
#include "packages/core/app_error.h"
#include "packages/sync/sync_contract.h"

#include <algorithm>

namespace sorvantik {

namespace {

// With no row in sync_context the subselect is NULL, and so is the comparison: the WHEN does not
// hold and nothing is captured.
const QString captureOn = QStringLiteral("(SELECT is_syncing FROM sync_context LIMIT 1) = 0");

// IF NOT EXISTS keeps a trigger already stored under the name, so a changed body takes effect only
// once the old trigger is dropped. An empty condition leaves out WHEN.
QString trigger(const QString& name, const QString& event, const QString& table, const QString& condition,
                const QStringList& body)
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + name + QLatin1Char(' ') + event + QStringLiteral(" ON ")
           + table + QStringLiteral(" FOR EACH ROW")
           + (condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition) + QStringLiteral(" BEGIN ")
           + body.join(QStringLiteral("; ")) + QStringLiteral("; END");
}

}  // namespace

QString captureTick()
{
    // Milliseconds since the epoch from SQLite's clock (fixed for the whole statement), as microseconds,
    // corrected by what synchronisation learned of the server's time.
    const QString now =
        QStringLiteral("((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us)");
    // Both CASEs read the old row, so the pair (wall_us, counter) grows at each tick even when the
    // time stands still or runs back. With now = 4000, (5000, 3) becomes (5000, 4) and (5000,
    // 9999) becomes (5001, 0); with now = 6000 either becomes (6000, 0).
    return QStringLiteral("UPDATE sync_hlc SET wall_us = CASE WHEN ") + now + QStringLiteral(" > wall_us THEN ") + now
           + QStringLiteral(" WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ") + now
           + QStringLiteral(" > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1");
}

QString captureLogInsert(const QString& changedFields, const QString& operation, const QString& recordKey,
                         const QString& quotedTable)
{
    // The tick's UPDATE passes silently over a missing clock row; this RAISE then aborts the
    // statement that fired the trigger, so no captured change is stored without a stamp.
    const QString wall = QStringLiteral("(CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, '")
                         + QLatin1String(kClockMissingMarker)
                         + QStringLiteral("') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END)");
    return QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                          "capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), ")
           + quotedTable + QStringLiteral(", ") + recordKey + QStringLiteral(", '") + operation + QStringLiteral("', ")
           + changedFields + QStringLiteral(", ") + wall
           + QStringLiteral(", (SELECT counter FROM sync_hlc WHERE id = 1))");
}

QString changedFieldsExpression(const QStringList& columns, const QString& keyColumn)
{
    QStringList parts;
    for (const QString& column : columns) {
        if (column == keyColumn || column == QLatin1String("updated_at")) {
            continue;
        }
        const QString quoted = QLatin1Char('"') + column + QLatin1Char('"');
        // IS NOT also tells NULL from a value, where != would give NULL and lose the field.
        parts.append(QStringLiteral("(CASE WHEN NEW.") + quoted + QStringLiteral(" IS NOT OLD.") + quoted
                     + QStringLiteral(" THEN '") + quoted + QStringLiteral(",' ELSE '' END)"));
    }
    if (parts.isEmpty()) {
        return QStringLiteral("'[]'");
    }
    // Each changed column adds its quoted name and a comma: changes in a and c give "a","c", and
    // rtrim takes the last comma, which leaves ["a","c"]. No change gives [].
    return QStringLiteral("'[' || rtrim(") + parts.join(QStringLiteral(" || ")) + QStringLiteral(", ',') || ']'");
}

QStringList captureTriggerStatements(const CapturedTable& table)
{
    const QString& t = table.name;
    const QString quotedTable = QLatin1Char('\'') + t + QLatin1Char('\'');
    const QString newKey = QStringLiteral("NEW.") + table.keyColumn;
    // A delete has no NEW row, so its key comes from OLD.
    const QString oldKey = QStringLiteral("OLD.") + table.keyColumn;
    const QString allFields = QStringLiteral("'*'");
    const QString changed = changedFieldsExpression(table.columns, table.keyColumn);
    // The tick must come before the insert, which reads the clock just advanced. An update that
    // changes only updated_at yields [] and is neither ticked nor logged.
    return {
        trigger(QStringLiteral("tr_") + t + QStringLiteral("_after_insert"), QStringLiteral("AFTER INSERT"), t,
                captureOn, {captureTick(), captureLogInsert(allFields, QStringLiteral("INSERT"), newKey, quotedTable)}),
        trigger(QStringLiteral("tr_") + t + QStringLiteral("_after_update"), QStringLiteral("AFTER UPDATE"), t,
                captureOn + QStringLiteral(" AND (") + changed + QStringLiteral(") != '[]'"),
                {captureTick(), captureLogInsert(changed, QStringLiteral("UPDATE"), newKey, quotedTable)}),
        trigger(QStringLiteral("tr_") + t + QStringLiteral("_after_delete"), QStringLiteral("AFTER DELETE"), t,
                captureOn, {captureTick(), captureLogInsert(allFields, QStringLiteral("DELETE"), oldKey, quotedTable)}),
    };
}

QString clockRowGuardStatement()
{
    // Aborts the delete of any row in sync_hlc, since the captures above cannot stamp without the
    // clock row.
    return trigger(
        QStringLiteral("tr_sync_hlc_pin"), QStringLiteral("BEFORE DELETE"), QStringLiteral("sync_hlc"), {},
        {QStringLiteral("SELECT RAISE(ABORT, '") + QLatin1String(kClockPinnedMarker) + QStringLiteral("')")});
}

QList<CapturedTable> capturedTables()
{
    QList<CapturedTable> tables;
    const QList<SchemaEntity>& entities = allSchemaEntities();
    for (const QString& name : syncRelevantTables()) {
        const auto entity = std::find_if(entities.cbegin(), entities.cend(),
                                         [&](const SchemaEntity& e) { return e.name == name && !e.view; });
        if (entity == entities.cend()) {
            // A contract name without a declared table ends the build here, before any trigger SQL
            // runs.
            throw StateError(QStringLiteral("Synchronisierte Tabelle ohne Deklaration: ") + name);
        }
        tables.append({name, kSyncTableByName().find(name)->primaryKey, entity->columnNames});
    }
    return tables;
}

QStringList syncTriggerStatements()
{
    QStringList statements;
    for (const CapturedTable& table : capturedTables()) {
        statements.append(captureTriggerStatements(table));
    }
    statements.append(clockRowGuardStatement());
    return statements;
}

QCoro::Task<void> createSyncTriggers(const SqlExecutor& executor)
{
    // This is not a coroutine itself: an error from capturedTables is thrown by the call, not held
    // in the task.
    return runStatements(executor, syncTriggerStatements());
}

}  // namespace sorvantik
