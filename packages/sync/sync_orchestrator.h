#pragma once

#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_status.h"

#include <QCoroTask>

#include <functional>

namespace sorvantik {

// How the engine reports to the rest of the app.
struct SyncEngineCallbacks
{
    std::function<void(const SyncEnvelopeVersion&)> onEnvelopeVersion;
    std::function<void(SyncStatus)> onStatus;
};

// The synchronisation engine of one session, as the rest of the app calls it.
class SyncOrchestrator
{
public:
    virtual ~SyncOrchestrator() = default;

    // Starts a run, or joins the running one; completes when it ends.
    virtual QCoro::Task<void> performSync() = 0;
    // Whether the outbox holds any entry.
    virtual QCoro::Task<bool> hasUnsyncedChanges() = 0;
    // Returns every quarantined outbox entry to pending and asks for a push.
    virtual QCoro::Task<void> retryAllQuarantined() = 0;
    // Ends the engine with its session.
    virtual void dispose() = 0;
};

}  // namespace sorvantik
