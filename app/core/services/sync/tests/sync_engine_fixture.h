/*
 * Builds a complete sync device for tests: the real engine and its stores over a given database,
 * with time, randomness and timers under the test's control. The constructor makes the stores,
 * start wires them to a gateway and builds the engine, and from then on the engine's callbacks
 * fill the device's lists. These callbacks and the clock point back to the device, so it must stay
 * at one address and outlive its running engine.
 */
#pragma once

#include "app/core/network/sync_api.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "app/core/services/sync/build_db_sync_orchestrator.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_watermarks.h"
#include "app/core/services/sync/sync_failure_of.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/connectivity/sync_timer.h"
#include "tests/support/in_memory_key_value_store.h"

#include <QList>

#include <memory>
#include <vector>

namespace sorvantik::test {

// A timer the test fires.
class FiredSyncTimer final : public SyncTimer
{
public:
    // Only remembers what was asked: nothing runs until the test calls fire. A new start replaces
    // the action before it, and `starts` counts every call, so a test can tell a rearmed timer
    // from an untouched one.
    void start(std::chrono::milliseconds interval, bool, std::function<void()> action) override
    {
        this->interval = interval;
        tick = std::move(action);
        ++starts;
    }
    void stop() override { tick = nullptr; }
    bool running() const { return static_cast<bool>(tick); }
    void fire()
    {
        // The action is taken out before it runs, so an action that starts the timer again keeps
        // its new tick. Firing twice without a new start, or after stop, does nothing.
        auto action = std::exchange(tick, nullptr);
        if (action) {
            action();
        }
    }

    std::chrono::milliseconds interval{-1};
    int starts = 0;
    std::function<void()> tick;
};

// One device: its database, its clock at a time the test sets, and its engine over the given
// gateway, reporting into lists. Timers are fired by the test unless real ones are asked for.
struct SyncTestDevice
{
    SyncTestDevice(std::shared_ptr<AppDatabase> database, QString clientId,
                   std::shared_ptr<const DataEncryptionService> encryption, bool realTimers = false)
        : database(std::move(database))
        , clientId(std::move(clientId))
        , encryption(std::move(encryption))
        , realTimers(realTimers)
    {
        // The parameters of the same names have been moved from by now, hence `this->`. The clock
        // asks now() through the device, so a change to fixedNow also reaches an engine that is
        // already running.
        clock = std::make_shared<DbSyncClock>(this->database, this->clientId, [this] { return now(); });
        watermarks = std::make_shared<DbSyncWatermarks>(this->database, prefs);
        outbox = std::make_shared<DbSyncOutbox>(this->database);
        clocks = std::make_shared<DbSyncClocks>(this->database);
    }

    // A set time stands still until the test sets another; without one the real time is used.
    Instant now() const { return fixedNow ? *fixedNow : Instant::now(); }

    // Its engine against the account server the client is signed in to.
    std::shared_ptr<SyncOrchestrator> startOn(std::shared_ptr<ApiClient> client)
    {
        return start(std::make_shared<ApiSyncGateway>(std::make_shared<SyncApi>(std::move(client))));
    }

    // Needs to run before `engine` is used, which is null until then. Call it once per device:
    // debounce and retry look at the first two timers ever made.
    std::shared_ptr<SyncOrchestrator> start(std::shared_ptr<SyncGateway> gateway)
    {
        DbSyncEngineParts parts;
        parts.database = database;
        parts.payloadFactory = buildDbSyncPayloadFactory(
            database, encryption, clock, [] { return QStringLiteral("1.0.0"); }, kBuild());
        parts.processor = buildDbSyncDataProcessor(database, encryption, kBuild());
        parts.watermarks = watermarks;
        parts.gateway = std::move(gateway);
        parts.connectionStatus = connection.stream();
        parts.syncSignals = syncSignals.stream();
        parts.callbacks.onStatus = [this](SyncStatus status) { statuses.append(status); };
        parts.callbacks.onFailure = [this](std::exception_ptr cause) { failures.append(syncFailureOf(cause)); };
        parts.callbacks.onEnvelopeVersion = [this](const SyncEnvelopeVersion& version) { versions.append(version); };
        parts.callbacks.onNotices = [this](const SyncNoticeBatch& batch) { notices.append(batch); };
        // A constant, so that whatever the engine derives from it is the same in each run.
        parts.random = [] { return 0.5; };
        if (!realTimers) {
            parts.timers = [this] {
                auto timer = std::make_unique<FiredSyncTimer>();
                // The engine owns the timer; the device keeps a bare pointer that is valid only
                // while the engine holds on to it.
                timers.push_back(timer.get());
                return timer;
            };
        }
        engine = buildDbSyncOrchestrator(std::move(parts));
        return engine;
    }

    // The engine makes its debounce timer first, then its retry timer.
    FiredSyncTimer& debounce() { return *timers.at(0); }
    // Throws std::out_of_range before start has made the timers, and also with real timers, since
    // none are recorded then.
    FiredSyncTimer& retry() { return *timers.at(1); }

    static QString kBuild() { return QStringLiteral("0123456789abcdef0123456789abcdef01234567"); }

    std::shared_ptr<AppDatabase> database;
    QString clientId;
    std::shared_ptr<const DataEncryptionService> encryption;
    bool realTimers = false;
    std::optional<Instant> fixedNow;
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<InMemoryKeyValueStore>());
    std::shared_ptr<DbSyncClock> clock;
    std::shared_ptr<DbSyncWatermarks> watermarks;
    std::shared_ptr<DbSyncOutbox> outbox;
    std::shared_ptr<DbSyncClocks> clocks;
    StreamController<SyncConnectionStatus> connection;
    StreamController<std::monostate> syncSignals;
    std::vector<FiredSyncTimer*> timers;
    // These lists grow over all rounds, so a test that wants a single round clears them first.
    QList<SyncStatus> statuses;
    // Why each failed round failed, as the status row tells it.
    QList<SyncFailure> failures;
    QList<SyncEnvelopeVersion> versions;
    QList<SyncNoticeBatch> notices;
    // Declared last and so destroyed first, while the streams and lists it uses still exist.
    std::shared_ptr<SyncOrchestrator> engine;
};

}  // namespace sorvantik::test
