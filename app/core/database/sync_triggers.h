#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

class SqlExecutor;

// What the capture triggers need to know of a synchronised table.
struct CapturedTable
{
    QString name;
    QString keyColumn;
    QStringList columns;  // in declaration order
};

// RAISE messages: a capture found no clock row; something tried to delete the clock row.
inline constexpr char kClockMissingMarker[] = "sorvantik_uhr_fehlt";
inline constexpr char kClockPinnedMarker[] = "sorvantik_uhr_bleibt";

// The hybrid clock tick on the clock row: the stamp (wall_us, counter) moves to the corrected device
// time when that is later, else the counter grows (at 9999 the wall part moves one microsecond on),
// so it never goes backwards. The synchronisation's own outbox writes run it too.
QString captureTick();

// The outbox insert of a trigger, stamped with the clock row right after its tick. `quotedTable` is
// the table name in single quotes, `recordKey` NEW.<key> or OLD.<key>.
QString captureLogInsert(const QString& changedFields, const QString& operation, const QString& recordKey,
                         const QString& quotedTable);

// The SQL expression of an update's changed columns as a JSON array in column order, leaving out the
// key column and updated_at; "[]" when nothing changed.
QString changedFieldsExpression(const QStringList& columns, const QString& keyColumn);

// The insert, update and delete triggers of one table.
QStringList captureTriggerStatements(const CapturedTable& table);
// The guard that keeps the clock row from being deleted.
QString clockRowGuardStatement();

// The synchronised tables in contract order, with their declared columns.
QList<CapturedTable> capturedTables();
// The capture triggers of every synchronised table in contract order, then the clock-row guard.
QStringList syncTriggerStatements();
// Runs syncTriggerStatements() one by one; each says IF NOT EXISTS, so it may run again.
QCoro::Task<void> createSyncTriggers(const SqlExecutor& executor);

}  // namespace sorvantik
