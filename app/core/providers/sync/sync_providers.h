#pragma once

#include "app/core/network/sync_api.h"
#include "app/core/providers/sync/sync_message_relay.h"
#include "packages/core/time/instant.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/sync/clock/sync_clock.h"
#include "packages/sync/connectivity/sync_connectivity_manager.h"
#include "packages/sync/sync_gateway.h"
#include "packages/sync/outbox/quarantine_notice.h"
#include "packages/sync/sync_orchestrator.h"
#include "packages/sync/outbox/sync_payload_factory.h"
#include "packages/sync/pull/sync_watermarks.h"

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The status the engine last reported; only the engine's callback sets a new one.
class SyncStatusNotifier final : public Notifier<SyncStatus>
{
public:
    SyncStatus build(Ref& ref) override;
    void report(SyncStatus status) { setState(status); }
};

// Why the last round failed as a whole, while the status is an error; none otherwise. Only the
// engine's callbacks set a new one.
class SyncFailureNotifier final : public Notifier<std::optional<SyncFailure>>
{
public:
    std::optional<SyncFailure> build(Ref& ref) override;
    void report(std::optional<SyncFailure> failure) { setState(failure); }
};

// The server's last envelope version; only the engine's callback sets a new one.
class ServerEnvelopeVersionNotifier final : public Notifier<std::optional<SyncEnvelopeVersion>>
{
public:
    std::optional<SyncEnvelopeVersion> build(Ref& ref) override;
    void report(SyncEnvelopeVersion version) { setState(std::move(version)); }
};

// Root-shared: the relay that keeps the last status and version across sessions.
extern const Provider<std::shared_ptr<SyncMessageRelay>> syncRelayProvider;
extern const NotifierProvider<SyncStatusNotifier> syncStatusProvider;
extern const NotifierProvider<SyncFailureNotifier> syncFailureProvider;
extern const NotifierProvider<ServerEnvelopeVersionNotifier> serverEnvelopeVersionProvider;

// Makes the engine of a session from its parts, with the callbacks it reports through; its build
// reads the parts through the given Ref. Bound to assembleSyncOrchestrator.
using SyncOrchestratorFactory = std::function<std::shared_ptr<SyncOrchestrator>(Ref&, SyncEngineCallbacks)>;
extern const Provider<SyncOrchestratorFactory> syncOrchestratorFactoryProvider;
// The session's engine over its connectivity manager, gateway, payload factory, data processor and
// the root's watermarks.
std::shared_ptr<SyncOrchestrator> assembleSyncOrchestrator(Ref& ref, SyncEngineCallbacks callbacks);
// Session-only: the request builder over the database, the session key and the root's clock.
extern const Provider<std::shared_ptr<SyncPayloadFactory>> syncPayloadFactoryProvider;

// The session's engine. Its status and version callbacks store into the relay at once and reach
// the notifiers a moment later, and only while this build is current; its notices become an
// information toast.
extern const Provider<std::shared_ptr<SyncOrchestrator>> syncServiceProvider;
// Session-only: the real-time channel; its end closes the channel.
extern const Provider<std::shared_ptr<SyncConnectivityManager>> syncConnectivityProvider;
// Session-only: the quarantined outbox entries as the account banner words them, from the engine's
// quarantine causes.
extern const StreamProvider<QuarantineNotice> quarantineNoticeProvider;
// Session-only: the sync endpoint over the account server client.
extern const Provider<std::shared_ptr<SyncApi>> syncApiProvider;
// Session-only: the engine's gateway over syncApiProvider.
extern const Provider<std::shared_ptr<SyncGateway>> syncGatewayProvider;
// Root-shared: the hybrid clock over the database.
extern const Provider<std::shared_ptr<SyncClock>> syncClockProvider;
// Root-shared: the server watermark and the time of the last pull.
extern const Provider<std::shared_ptr<SyncWatermarks>> syncWatermarksProvider;

// "lastLocalSyncAt" as an instant, read again on every status change; none when absent or
// not ISO 8601.
extern const Provider<std::optional<Instant>> lastLocalSyncAtProvider;

}  // namespace sorvantik
