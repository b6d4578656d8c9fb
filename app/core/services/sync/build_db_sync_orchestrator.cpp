/*
 * Wires the two halves of a sync engine: first a payload factory over the database, then an
 * orchestrator that receives that factory, a processor and the other parts from the caller. Both
 * functions only fill a parts structure and hand it over. Adapters are created anew in each
 * function, so they have nothing in common but the database they are given.
 */
#include "app/core/services/sync/build_db_sync_orchestrator.h"

#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"

namespace sorvantik {

std::shared_ptr<SyncPayloadFactory> buildDbSyncPayloadFactory(std::shared_ptr<AppDatabase> database,
                                                              std::shared_ptr<const DataEncryptionService> encryption,
                                                              std::shared_ptr<SyncClock> clock,
                                                              std::function<QString()> appVersion, QString buildId)
{
    SyncPayloadFactory::Parts parts;
    parts.store = std::make_shared<DbSyncStore>(database);
    parts.outbox = std::make_shared<DbSyncOutbox>(database);
    parts.clocks = std::make_shared<DbSyncClocks>(database);
    parts.encryption = std::move(encryption);
    // The version is passed on as a function and is not called here, unlike the build id, which is
    // a fixed text.
    parts.appVersion = std::move(appVersion);
    parts.conflictAck = std::make_shared<DbSyncConflictAck>(database);
    parts.debts = std::make_shared<DbSyncDebts>(database);
    parts.clock = std::move(clock);
    parts.build = std::move(buildId);
    return std::make_shared<SyncPayloadFactory>(std::move(parts));
}

// Takes the parts by value so that their members can be moved out. parts.database is the
// exception: it is copied for four adapters and must stay intact until the last of them is built.
std::shared_ptr<SyncOrchestrator> buildDbSyncOrchestrator(DbSyncEngineParts parts)
{
    SyncOrchestratorParts engine;
    engine.connectionStatus = std::move(parts.connectionStatus);
    engine.syncSignals = std::move(parts.syncSignals);
    engine.processor = std::move(parts.processor);
    engine.debts = std::make_shared<DbSyncDebts>(parts.database);
    engine.gateway = std::move(parts.gateway);
    engine.notices = std::make_shared<DbSyncNotices>(parts.database);
    engine.outbox = std::make_shared<DbSyncOutbox>(parts.database);
    engine.payloadFactory = std::move(parts.payloadFactory);
    engine.store = std::make_shared<DbSyncStore>(parts.database);
    engine.watermarks = std::move(parts.watermarks);
    engine.callbacks = std::move(parts.callbacks);
    // DbSyncEngineParts gives random no default, so an unset one arrives here as an empty
    // function; timers fall back to QtSyncTimer.
    engine.random = std::move(parts.random);
    engine.timers = std::move(parts.timers);
    return std::make_shared<SyncOrchestrator>(std::move(engine));
}

}  // namespace sorvantik
