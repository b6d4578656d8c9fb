/*
 * Keeps the acknowledged conflict sequence in row 1 of sync_hlc, raised inside an import and read
 * straight from the database. Both methods treat a missing row as an error.
 */
#include "app/core/services/sync/database/db_sync_conflict_ack.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/clock_row_missing.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "packages/core/app_error.h"

namespace sorvantik {

DbSyncConflictAck::DbSyncConflictAck(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<void> DbSyncConflictAck::acknowledge(SyncImportScope& scope, int64_t sequence)
{
    // MAX keeps the value from falling: with 7 stored, acknowledging 5 leaves 7. The matched row
    // still counts as changed, so 0 means that it is missing.
    auto updating = DbSyncImportScope::of(scope).update(
        QStringLiteral("UPDATE sync_hlc SET conflict_ack_seq = MAX(conflict_ack_seq, ?) WHERE id = 1"),
        qint64(sequence));
    const qint64 changed = co_await updating;
    if (changed == 0) {
        throwClockRowMissing();
    }
}

QCoro::Task<int64_t> DbSyncConflictAck::acknowledged()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT conflict_ack_seq FROM sync_hlc WHERE id = 1"));
    const SqlRows rows = co_await reading;
    if (rows.isEmpty()) {
        throwClockRowMissing();
    }
    co_return rows.first().integer(QStringLiteral("conflict_ack_seq"));
}

}  // namespace sorvantik
