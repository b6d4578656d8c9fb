#pragma once

#include "packages/core/time/instant.h"
#include "packages/core/async/serial_queue.h"
#include "packages/core/async/stream.h"
#include "packages/sync/pull/full_pull_epoch.h"
#include "packages/sync/pull/rebuild_sight.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/outbox/reject_reason.h"
#include "packages/sync/restore/restore_replay.h"
#include "packages/sync/connectivity/sync_connection_state.h"
#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_gateway.h"
#include "packages/sync/sync_notices.h"
#include "packages/sync/sync_status.h"
#include "packages/sync/connectivity/sync_timer.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class SyncDataProcessor;
class SyncDebts;
class SyncOutbox;
class SyncPayloadFactory;
class SyncStore;
struct SyncPayloadResult;
class SyncWatermarks;

// How the engine reports to the rest of the app.
struct SyncEngineCallbacks
{
    std::function<void(const SyncEnvelopeVersion&)> onEnvelopeVersion;
    std::function<void(SyncStatus)> onStatus;
    // A round failed as a whole, with its cause; the error status follows at once.
    std::function<void(std::exception_ptr)> onFailure;
    // The notices of imports at the end of a successful round; never called with an empty batch.
    std::function<void(const SyncNoticeBatch&)> onNotices;
};

// What the engine works with; tests replace the gateway, the timers and the random source.
struct SyncOrchestratorParts
{
    // The real-time channel's connection status and its signals to synchronise now.
    Stream<SyncConnectionStatus> connectionStatus;
    Stream<std::monostate> syncSignals;
    std::shared_ptr<SyncDataProcessor> processor;
    std::shared_ptr<SyncDebts> debts;
    std::shared_ptr<SyncGateway> gateway;
    std::shared_ptr<SyncNotices> notices;
    std::shared_ptr<SyncOutbox> outbox;
    // Builds every request and owns the device clock, which is the engine's clock too.
    std::shared_ptr<SyncPayloadFactory> payloadFactory;
    std::shared_ptr<SyncStore> store;
    std::shared_ptr<SyncWatermarks> watermarks;
    SyncEngineCallbacks callbacks;
    // A number in [0, 1) for the retry jitter; by default from a securely seeded generator.
    std::function<double()> random;
    SyncTimerFactory timers = [] { return std::make_unique<QtSyncTimer>(); };
};

// The synchronisation engine of one session: decides when to synchronise, runs one round at a time
// against the sync endpoint (push the outbox, pull pages, heal after a server restore, rebuild after a
// lost watermark), retries failed rounds on the round ladder behind a gate, and reports status,
// server version and notices. Make it with make_shared; the session disposes it.
class SyncOrchestrator : public std::enable_shared_from_this<SyncOrchestrator>
{
public:
    // Byte budget of the mutations of one request, and the floor 413 answers halve it to.
    static constexpr int64_t kInitialBudget = 10'800'000;
    static constexpr int64_t kMinimumBudget = 65'536;
    static constexpr std::chrono::milliseconds kDebounce{50};

    explicit SyncOrchestrator(SyncOrchestratorParts parts);
    virtual ~SyncOrchestrator();
    SyncOrchestrator(const SyncOrchestrator&) = delete;
    SyncOrchestrator& operator=(const SyncOrchestrator&) = delete;

    // A full run. Completes when it ends; during a run the wish is queued and this completes when
    // that run (with the queued round) ends; behind a closed retry gate it completes at once.
    // Never fails.
    virtual QCoro::Task<void> performSync();
    // While paused (nesting), table changes do not ask for a push.
    void pauseDbObserver();
    void resumeDbObserver();
    // Whether the outbox holds any row, whatever its status.
    virtual QCoro::Task<bool> hasUnsyncedChanges();
    // Re-arms every quarantined outbox row and asks for a push when there were any; their number.
    virtual QCoro::Task<int64_t> retryAllQuarantined();
    // One cause per quarantined outbox row, again whenever that set changes.
    Stream<QList<QuarantineCause>> quarantineCauses() const;
    // Stops for good: no status, request or run afterwards; a running round stops at its next check.
    virtual void dispose();

    int64_t budget() const { return m_budget; }

protected:
    // For test doubles of the whole engine: observes nothing and must override every operation.
    SyncOrchestrator() = default;

private:
    enum class Wish { pushIfDue, full };
    enum class RoundEnd { done, nothingDue, failed };

    struct PageDone
    {
        std::optional<QString> nextCursor;
        bool morePending = false;
        Instant serverTime;
    };
    struct ShrinkAndRetry
    {
    };
    struct RestoreRequired
    {
        QString watermark;
    };
    struct RebuildRequired
    {
        QString watermark;
    };
    struct EpochSwitched
    {
    };
    struct Stopped
    {
    };
    using Exchange = std::variant<PageDone, ShrinkAndRetry, RestoreRequired, RebuildRequired, EpochSwitched, Stopped>;

    // A full pull in progress.
    struct Rebuild
    {
        FullPullEpoch epoch;
        RebuildSight sight;
        std::optional<QString> watermark;
    };
    // A restore replay in progress; kept between rounds for the same watermark.
    struct Healing
    {
        QString watermark;
        std::optional<QString> epoch;
        bool sentOnce = false;
        bool done = false;
        std::optional<ReplayPosition> position = ReplayPosition{};
        QSet<QString> reasons;
        int64_t requeued = 0;
    };

    void initObservers();
    // Cancels the three subscriptions and both timers.
    void stopListening();
    void request(Wish wish);
    void startRun(Wish wish);
    QCoro::Task<void> run(Wish wish);
    QCoro::Task<RoundEnd> round(Wish wish);
    QCoro::Task<RoundEnd> roundSteps(Wish wish);
    // The steps of a round. A step that may recover says whether the round goes on, tries again or stops.
    enum class Turn { go, again, stop };
    struct RoundRecoveries
    {
        int fullPulls = 0;
        int rebuilds = 0;
        int heals = 0;
    };
    QCoro::Task<std::optional<Instant>> exchangePages();
    QCoro::Task<Turn> pullIfNoWatermark(RoundRecoveries& recoveries);
    QCoro::Task<Turn> recover(const Exchange& result, RoundRecoveries& recoveries);
    QCoro::Task<RoundEnd> finishRound(Instant serverTime);
    QCoro::Task<Exchange> exchange(std::optional<QString> cursor, std::shared_ptr<Rebuild> rebuild);
    // The steps of one exchange, in order.
    struct Trip;
    QCoro::Task<std::optional<Trip>> prepare(std::optional<QString> cursor, bool rebuilding);
    QCoro::Task<SyncPushOutcome> push(Trip& trip);
    void reportEnvelopeVersion(const SyncResponse& response);
    QCoro::Task<QList<QString>> settleRejections(const SyncResponse& response, const SyncPayloadResult& payload);
    QCoro::Task<void> markAccepted(QList<QString> acceptedIds);
    QCoro::Task<void> recordDebts(const SyncPayloadResult& payload);
    QCoro::Task<Instant> learnServerTime(const SyncResponse& response, const Trip& trip);
    QCoro::Task<Exchange> applyPull(SyncResponse& response, const Trip& trip, Rebuild* rebuild);
    Exchange ended(const SyncPushOutcome& outcome, const std::optional<QString>& watermark);
    QCoro::Task<bool> rebuild(std::optional<QString> watermark, RebuildCause cause, std::optional<QString> pin);
    QCoro::Task<bool> heal(QString watermark);
    // The steps of a heal. One replay batch goes on, is sent again, ends the heal (the watermark moved
    // or a rebuild takes over) or stops the round.
    enum class ReplayTurn { onward, again, healed, stopped };
    QCoro::Task<std::optional<bool>> replay(std::shared_ptr<Healing>& healing, QString watermark);
    QCoro::Task<ReplayTurn> sendReplay(std::shared_ptr<Healing>& healing, const QString& watermark,
                                       const ReplayBatch& batch, QList<RecordRef>& requeue);
    void reportRequeued(const Healing& healing, const QString& watermark);
    void reportEpochUnknown(const FullPullEpoch& epoch);
    bool handleRetry(std::optional<std::chrono::seconds> serverSaid = std::nullopt);
    void openGate();
    void emitStatus(SyncStatus status);
    Instant now() const;

    SyncOrchestratorParts m_parts;
    int64_t m_budget = kInitialBudget;
    int m_pauseDepth = 0;
    bool m_running = false;
    std::optional<Wish> m_queuedWish;
    std::optional<Wish> m_pendingWish;
    std::unique_ptr<SyncTimer> m_debounce;
    std::optional<Instant> m_gateUntil;
    bool m_gateFromServer = false;
    std::unique_ptr<SyncTimer> m_retryTimer;
    int m_attempts = 0;
    bool m_disposed = false;
    bool m_formatTooOld = false;
    bool m_sessionRejected = false;
    bool m_unreachableLogged = false;
    bool m_deletionsForgotten = false;
    bool m_ceilingBreachReported = false;
    bool m_epochUnknownReported = false;
    std::shared_ptr<Healing> m_healing;
    std::optional<QString> m_requeueReportedFor;
    QSet<RecordRef> m_askedDebts;
    // Opens when the current run ends; performSync callers during a run wait on it.
    std::shared_ptr<detail::QueueTurn> m_runEnded;
    Subscription m_outboxChanges;
    Subscription m_connection;
    Subscription m_signals;
};

}  // namespace sorvantik
