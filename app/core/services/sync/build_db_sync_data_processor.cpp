/*
 * Assembles a SyncDataProcessor by filling its ports with newly made database adapters, an offload
 * helper, the encryption service and the build id. The adapters share one AppDatabase, so what one
 * writes there is visible to the others through the database rather than through shared objects.
 */
#include "app/core/services/sync/build_db_sync_data_processor.h"

#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/database/db_sync_write_scope.h"
#include "packages/sync/compute_offload.h"

namespace sorvantik {

std::shared_ptr<SyncDataProcessor> buildDbSyncDataProcessor(std::shared_ptr<AppDatabase> database,
                                                            std::shared_ptr<const DataEncryptionService> encryption,
                                                            QString buildId)
{
    SyncDataProcessor::Ports ports;
    // The database pointer is copied into each adapter, never moved, because the later lines still
    // need it; every adapter thereby co-owns the database.
    ports.store = std::make_shared<DbSyncStore>(database);
    ports.outbox = std::make_shared<DbSyncOutbox>(database);
    ports.clocks = std::make_shared<DbSyncClocks>(database);
    ports.writeScope = std::make_shared<DbSyncWriteScope>(database);
    ports.offload = std::make_shared<ComputeOffload>();
    // Ownership is passed on by move, as this is the last use of the parameter.
    ports.encryption = std::move(encryption);
    ports.conflictAck = std::make_shared<DbSyncConflictAck>(database);
    ports.debts = std::make_shared<DbSyncDebts>(database);
    ports.notices = std::make_shared<DbSyncNotices>(database);
    ports.buildId = std::move(buildId);
    return std::make_shared<SyncDataProcessor>(std::move(ports));
}

}  // namespace sorvantik
