#pragma once

#include "packages/core/async/stream.h"
#include "packages/sync/clock/sync_clock.h"
#include "packages/sync/connectivity/sync_connection_state.h"
#include "packages/sync/pull/sync_data_processor.h"
#include "packages/sync/sync_gateway.h"
#include "packages/sync/sync_orchestrator.h"
#include "packages/sync/outbox/sync_payload_factory.h"
#include "packages/sync/pull/sync_watermarks.h"

#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The session's request builder over the database adapters of one database.
std::shared_ptr<SyncPayloadFactory> buildDbSyncPayloadFactory(std::shared_ptr<AppDatabase> database,
                                                              std::shared_ptr<const DataEncryptionService> encryption,
                                                              std::shared_ptr<SyncClock> clock,
                                                              std::function<QString()> appVersion, QString buildId);

// What one device's engine is made of besides the database adapters.
struct DbSyncEngineParts
{
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncPayloadFactory> payloadFactory;
    std::shared_ptr<SyncDataProcessor> processor;
    std::shared_ptr<SyncWatermarks> watermarks;
    std::shared_ptr<SyncGateway> gateway;
    Stream<SyncConnectionStatus> connectionStatus;
    Stream<std::monostate> syncSignals;
    SyncEngineCallbacks callbacks;
    // Tests hand in timers they fire and a fixed random number.
    SyncTimerFactory timers = [] { return std::make_unique<QtSyncTimer>(); };
    std::function<double()> random;
};

// The engine of one device over its database: the one assembly the session and the tests use.
std::shared_ptr<SyncOrchestrator> buildDbSyncOrchestrator(DbSyncEngineParts parts);

}  // namespace sorvantik
