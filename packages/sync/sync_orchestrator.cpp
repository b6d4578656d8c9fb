/*
 * Keeps the device and the server in step, one run at a time. Outbox changes, connection changes
 * and sync signals become wishes, which a short timer merges before a run turns them into rounds.
 * A round exchanges requests and pages until nothing is left, and turns aside to a full pull or a
 * replay when the server asks for it. The stored watermark links these paths: it moves only after
 * a page or a full pull has been applied, so an interrupted round can ask again from the old one.
 * Since the object may be disposed while a coroutine is suspended, the flag for that is checked
 * again after waits, before further steps are taken.
 */
#include "packages/sync/sync_orchestrator.h"

#include "packages/core/app_error.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/sync/clock/clock_ceiling_breach.h"
#include "packages/sync/restore/restore_replay_requeued.h"
#include "packages/sync/outbox/retry_ladder.h"
#include "packages/sync/sync_condition.h"
#include "packages/sync/pull/sync_data_processor.h"
#include "packages/sync/pull/sync_debts.h"
#include "packages/sync/pull/sync_epoch_unknown.h"
#include "packages/sync/outbox/sync_outbox.h"
#include "packages/sync/outbox/sync_payload_factory.h"
#include "packages/sync/sync_store.h"
#include "packages/sync/sync_transport_failure.h"
#include "packages/sync/pull/sync_watermarks.h"

#include <QCoroSignal>

#include <cstring>
#include <random>
#include <utility>

namespace sorvantik {

namespace {

// Only the denominator in the quarantine log line, as in "Strike 3/3"; the count beside it comes
// from the outbox.
constexpr int kOutboxStrikeLimit = 3;

// The engine sits behind a shared pointer, so copies of the returned function draw from one
// sequence instead of repeating each other's numbers. Results lie from 0.0 up to, but not
// including, 1.0.
std::function<double()> securelySeededRandom()
{
    const QByteArray seed = secureRandomBytes(int(sizeof(uint64_t)));
    uint64_t value = 0;
    std::memcpy(&value, seed.constData(), sizeof(value));
    auto engine = std::make_shared<std::mt19937_64>(value);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// The open check comes first, because a signal that was already emitted would not come again and
// the wait would not end. The coroutine holds its own reference to the turn, which keeps it alive
// even after a later run has replaced m_runEnded.
QCoro::Task<void> untilOpen(std::shared_ptr<detail::QueueTurn> turn)
{
    if (!turn->isOpen()) {
        auto opened = qCoro(turn.get(), &detail::QueueTurn::opened);
        co_await opened;
    }
}

// An absent epoch and one that is not text both read as none, so callers compare two optionals and
// need no error path.
std::optional<QString> epochOf(const SyncResponse& response)
{
    const auto found = response.object.find("epoch");
    if (found == response.object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

QString codeText(AuthFailureCode code)
{
    switch (code) {
    case AuthFailureCode::revokedDevice:
        return QStringLiteral("revoked_device");
    case AuthFailureCode::revokedAll:
        return QStringLiteral("revoked_all");
    case AuthFailureCode::credentialsChanged:
        return QStringLiteral("credentials_changed");
    case AuthFailureCode::sessionRevoked:
        return QStringLiteral("session_revoked");
    case AuthFailureCode::tokenInvalid:
        return QStringLiteral("token_invalid");
    }
    return QString();
}

// A kind may be present with an empty set, so asking the map for its size would not do. A map
// without any kind counts as empty too.
bool isEmpty(const SyncNoticeBatch& batch)
{
    return std::all_of(batch.cbegin(), batch.cend(), [](const auto& entry) { return entry.second.isEmpty(); });
}

}  // namespace

// One request on its way: the watermark it was built on, its body, and when it was prepared, sent
// and answered.
struct SyncOrchestrator::Trip
{
    // None for a request of a full pull, which is how a 409 to such a request is told apart in
    // ended().
    std::optional<QString> watermark;
    // push() moves the envelope out; the row ids, counters and refetch list stay behind for
    // settling the answer.
    SyncPayloadResult payload;
    // Stored as the time of the last local sync, rather than the time of the answer, because
    // changes made after this moment may not be in the request.
    Instant preparedAt;
    // Together with answeredAt this frames the round trip from which the clock learns the server's
    // time.
    Instant sentAt;
    Instant answeredAt;
};

// The turn starts open because no run is under way. The timers must exist before the observers are
// set up, since a listener may call request(), which uses the debounce timer without a check.
SyncOrchestrator::SyncOrchestrator(SyncOrchestratorParts parts)
    : m_parts(std::move(parts))
    , m_runEnded(std::make_shared<detail::QueueTurn>())
{
    if (!m_parts.random) {
        m_parts.random = securelySeededRandom();
    }
    m_debounce = m_parts.timers();
    m_retryTimer = m_parts.timers();
    m_runEnded->open();
    initObservers();
}

// Listeners and timer callbacks hold a bare `this`, so they have to be cancelled before the
// members go.
SyncOrchestrator::~SyncOrchestrator()
{
    stopListening();
}

// Reached from dispose() and again from the destructor, so it must bear being called twice.
void SyncOrchestrator::stopListening()
{
    m_outboxChanges.cancel();
    m_connection.cancel();
    m_signals.cancel();
    if (m_debounce) {
        m_debounce->stop();
    }
    if (m_retryTimer) {
        m_retryTimer->stop();
    }
}

void SyncOrchestrator::initObservers()
{
    m_outboxChanges = m_parts.outbox->changes().listen([this](const std::monostate&) {
        // A change that arrives while paused is dropped, not kept for later; lowering the depth
        // again does not start a run by itself.
        if (m_pauseDepth < 1) {
            request(Wish::pushIfDue);
        }
    });
    m_connection = m_parts.connectionStatus.listen([this](SyncConnectionStatus status) {
        switch (status) {
        case SyncConnectionStatus::connected:
            // A reconnect does not cut short the wait the server asked for.
            if (!m_gateFromServer) {
                openGate();
            }
            // A full wish also pulls when the outbox has nothing due. If the server's wait is
            // still on, run() returns at the gate and the retry timer starts the full run later.
            request(Wish::full);
            break;
        case SyncConnectionStatus::disconnected:
            emitStatus(SyncStatus::offline);
            break;
        case SyncConnectionStatus::connecting:
            emitStatus(SyncStatus::syncing);
            break;
        }
    });
    m_signals = m_parts.syncSignals.listen([this](const std::monostate&) { request(Wish::full); });
}

// The same clock that learns the server's time also gives the gate, the due check and the trip
// times, so these can be compared with each other.
Instant SyncOrchestrator::now() const
{
    return m_parts.payloadFactory->clock().now();
}

// Wishes that arrive before the timer fires end in one run, and the stronger one wins: pushIfDue
// and full give full in either order.
void SyncOrchestrator::request(Wish wish)
{
    if (m_disposed) {
        return;
    }
    m_pendingWish = m_pendingWish == Wish::full ? Wish::full : wish;
    m_debounce->start(kDebounce, false, [this] {
        // The wish is taken out before the run starts, so requests made from then on collect for
        // the next firing, and a firing without a wish does nothing.
        const std::optional<Wish> pending = std::exchange(m_pendingWish, std::nullopt);
        if (pending) {
            startRun(*pending);
        }
    });
}

void SyncOrchestrator::startRun(Wish wish)
{
    // No run starts once the last shared owner is gone. A started one holds its own reference, so
    // the detached coroutine does not outlive the object.
    if (const auto self = weak_from_this().lock()) {
        detach(self->run(wish), LogArea::sync, QStringLiteral("Sync-Lauf"));
    }
}

// With a run under way, this queues a full round behind the current one and waits for the end of
// the whole run. Returning does not mean success: a failed round drops the queued wish, and a
// closed gate, a refused session or an outdated format makes run() return at once.
QCoro::Task<void> SyncOrchestrator::performSync()
{
    const auto self = shared_from_this();
    if (m_running && !m_disposed && !m_formatTooOld && !m_sessionRejected) {
        m_queuedWish = Wish::full;
        co_await untilOpen(m_runEnded);
        co_return;
    }
    auto running = run(Wish::full);
    co_await running;
}

// Only one run is active at a time. A second caller leaves its wish in m_queuedWish and returns
// without waiting; the active run picks it up after its current round.
QCoro::Task<void> SyncOrchestrator::run(Wish wish)
{
    const auto self = shared_from_this();
    if (m_disposed || m_formatTooOld || m_sessionRejected) {
        co_return;
    }
    if (m_running) {
        m_queuedWish = m_queuedWish == Wish::full ? Wish::full : wish;
        co_return;
    }
    // Nothing is queued here, as the retry timer that belongs to the gate starts a full run when
    // the wait is over.
    if (m_gateUntil && now() < *m_gateUntil) {
        co_return;
    }
    m_running = true;
    // Each run gets its own turn and keeps it locally, so it opens exactly the one its waiters
    // hold.
    const auto ended = std::make_shared<detail::QueueTurn>();
    m_runEnded = ended;
    std::optional<Wish> next = wish;
    while (next && !m_disposed) {
        // Only a wish that arrives during the round leads to another one.
        m_queuedWish.reset();
        auto rounding = round(*next);
        const RoundEnd end = co_await rounding;
        // A failed round drops what was queued behind it; a round with nothing due does not.
        if (end == RoundEnd::failed) {
            break;
        }
        next = std::exchange(m_queuedWish, std::nullopt);
    }
    // Cleared before the turn opens, so a waiter that resumes and asks for another sync finds no
    // active run.
    m_running = false;
    m_queuedWish.reset();
    ended->open();
}

// The error boundary of a round: whatever the steps throw is logged, handed to the callback, shown
// as an error status and followed by a planned retry. A round that stops without throwing skips
// all of this, because the place that stopped it has dealt with it already.
QCoro::Task<SyncOrchestrator::RoundEnd> SyncOrchestrator::round(Wish wish)
{
    std::exception_ptr failure;
    try {
        auto steps = roundSteps(wish);
        co_return co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    // After dispose() a failure is expected and nobody listens any more, so it is neither logged
    // nor retried.
    if (m_disposed) {
        co_return RoundEnd::failed;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const SyncTransportFailure& transport) {
        // Only the first failure of an outage is logged as an error. The flag falls as soon as an
        // exchange returns again, so the next outage is reported anew.
        if (!m_unreachableLogged) {
            m_unreachableLogged = true;
            AppLogger::error(QStringLiteral("Sync: Server nicht erreichbar"), LogArea::sync, transport.cause(),
                             transport.causeStack());
        } else {
            AppLogger::debug(QStringLiteral("Server weiter nicht erreichbar."), LogArea::sync);
        }
    } catch (...) {
        AppLogger::error(QStringLiteral("Sync fehlgeschlagen"), LogArea::sync, failure);
    }
    if (m_parts.callbacks.onFailure) {
        m_parts.callbacks.onFailure(failure);
    }
    emitStatus(SyncStatus::error);
    // The result is not needed: the error status has been told already, whether or not the ladder
    // has an attempt left.
    handleRetry();
    co_return RoundEnd::failed;
}

// A round: push what is due, pull every page, recover from a restored or forgetful server on the
// way, then settle the round's notices and status.
QCoro::Task<SyncOrchestrator::RoundEnd> SyncOrchestrator::roundSteps(Wish wish)
{
    // Debts are asked for once per round. Clearing the set here lets the next round ask again for
    // those that stayed open.
    m_askedDebts.clear();
    if (wish == Wish::pushIfDue) {
        auto reading = m_parts.outbox->dueEntries(1, now());
        const QList<OutboxEntry> due = co_await reading;
        if (m_disposed) {
            co_return RoundEnd::failed;
        }
        // Leaves before any status is told, so an outbox change with nothing due does not flash
        // "syncing".
        if (due.isEmpty()) {
            co_return RoundEnd::nothingDue;
        }
    }
    emitStatus(SyncStatus::syncing);
    auto exchanging = exchangePages();
    const std::optional<Instant> serverTime = co_await exchanging;
    // A round that stopped counts as failed, which makes run() drop the wishes queued behind it.
    if (!serverTime || m_disposed) {
        co_return RoundEnd::failed;
    }
    auto finishing = finishRound(*serverTime);
    co_return co_await finishing;
}

// Exchanges until nothing is left to push, pull or ask for; the last page's server time, or none
// when the round stops.
QCoro::Task<std::optional<Instant>> SyncOrchestrator::exchangePages()
{
    std::optional<QString> cursor;
    RoundRecoveries recoveries;
    for (;;) {
        // Only the first page of a pass checks the watermark. With a cursor set, the pass is in
        // the middle of its pages: answers with cursors "a", "b" and none make three exchanges and
        // one check.
        if (!cursor) {
            auto pulling = pullIfNoWatermark(recoveries);
            const Turn turn = co_await pulling;
            if (turn == Turn::stop) {
                co_return std::nullopt;
            }
            if (turn == Turn::again) {
                continue;
            }
        }
        auto exchanging = exchange(cursor, nullptr);
        const Exchange result = co_await exchanging;
        // An exchange that returned did not fail in transport, so the next outage deserves an
        // error line again.
        m_unreachableLogged = false;
        // The cursor is kept: the same page is asked for again, now with the smaller budget.
        if (std::holds_alternative<ShrinkAndRetry>(result)) {
            continue;
        }
        const auto* page = std::get_if<PageDone>(&result);
        if (!page) {
            auto recovering = recover(result, recoveries);
            if (co_await recovering == Turn::stop) {
                co_return std::nullopt;
            }
            // The cursor belonged to the pull that was broken off. After a heal or a full pull the
            // stored watermark may be a new one, so paging begins afresh.
            cursor.reset();
            continue;
        }
        if (page->nextCursor) {
            AppLogger::debug(QStringLiteral("Paginating: Fetched chunk. Fetching next cursor…"), LogArea::sync);
            cursor = page->nextCursor;
            continue;
        }
        cursor.reset();
        // Comes after the last page, so all pages of one pull are fetched before the next chunk of
        // mutations goes out.
        if (page->morePending) {
            AppLogger::debug(QStringLiteral("More mutations pending. Sending next sync chunk…"), LogArea::sync);
            continue;
        }
        const Instant serverTime = page->serverTime;
        // Passing the debts already asked for keeps this loop finite; one the server leaves open
        // would otherwise be found due again on every pass.
        auto asking = m_parts.payloadFactory->hasDueDebts(m_askedDebts);
        if (co_await asking) {
            AppLogger::debug(QStringLiteral("Fällige Schulden stehen aus. Frage sie nach ID nach…"), LogArea::sync);
            continue;
        }
        co_return serverTime;
    }
}

// Without a watermark the round begins with a full pull, once.
QCoro::Task<SyncOrchestrator::Turn> SyncOrchestrator::pullIfNoWatermark(RoundRecoveries& recoveries)
{
    const std::optional<QString> stored = co_await m_parts.watermarks->lastServerSync();
    if (m_disposed) {
        co_return Turn::stop;
    }
    if (stored) {
        co_return Turn::go;
    }
    // The pull reports success without promising that a watermark is stored. The first pass pulls;
    // a second pass that still finds none throws here instead of pulling forever.
    if (++recoveries.fullPulls > 1) {
        throw StateError(QStringLiteral("Sync: Auch nach dem Voll-Pull steht kein Wasserzeichen."));
    }
    // The first argument is the watermark expected in the store. None fits what was just read, and
    // the pull gives way should one appear meanwhile.
    auto pulling = rebuild(std::nullopt, RebuildCause::fresh, std::nullopt);
    const bool pulled = co_await pulling;
    co_return pulled ? Turn::again : Turn::stop;
}

// A restored server is healed, a watermark behind the horizon rebuilt, each a bounded number of times
// per round; anything else stops the round.
QCoro::Task<SyncOrchestrator::Turn> SyncOrchestrator::recover(const Exchange& result, RoundRecoveries& recoveries)
{
    if (const auto* restore = std::get_if<RestoreRequired>(&result)) {
        // Two heals are allowed, the third demand in the same round throws. The counter lives in
        // the round, so a later round starts again from zero.
        if (++recoveries.heals > 2) {
            throw StateError(QStringLiteral("Sync: Der Server verlangt die Heilung öfter als 2 Mal in einer Runde."));
        }
        auto healing = heal(restore->watermark);
        const bool healed = co_await healing;
        co_return healed ? Turn::again : Turn::stop;
    }
    if (const auto* horizon = std::get_if<RebuildRequired>(&result)) {
        // The second demand for a rebuild in one round throws, since the first should have moved
        // the watermark.
        if (++recoveries.rebuilds > 1) {
            throw StateError(QStringLiteral("Sync: Der Server verlangt den Neuaufbau öfter als 1 Mal in einer Runde."));
        }
        auto pulling = rebuild(horizon->watermark, RebuildCause::horizon, std::nullopt);
        const bool rebuilt = co_await pulling;
        co_return rebuilt ? Turn::again : Turn::stop;
    }
    // Stopped ends up here; its status and retry were settled in ended().
    co_return Turn::stop;
}

// The end of a successful round: seen deletions forgotten once per session, the notices handed on,
// the retry ladder reset and the status told.
QCoro::Task<SyncOrchestrator::RoundEnd> SyncOrchestrator::finishRound(Instant serverTime)
{
    if (!m_deletionsForgotten) {
        // Set before the call, so a failure in it is not repeated by every later round.
        m_deletionsForgotten = true;
        auto forgetting = m_parts.processor->forgetExpiredSeenDeletions(serverTime);
        co_await forgetting;
    }
    const SyncNoticeBatch notices = co_await m_parts.notices->pending();
    if (m_disposed) {
        co_return RoundEnd::failed;
    }
    if (!isEmpty(notices)) {
        // The notices are handed on before they are removed. Removing only this batch keeps those
        // that were added meanwhile.
        if (m_parts.callbacks.onNotices) {
            m_parts.callbacks.onNotices(notices);
        }
        auto clearing = m_parts.notices->clear(notices);
        co_await clearing;
    }
    // The ladder starts over only after a success, so failures in a row wait on its later rungs.
    // Opening the gate also stops a retry that is still planned.
    m_attempts = 0;
    openGate();
    // Refused or quarantined rows do not fail the round, they only change the status it ends with.
    const int64_t open = co_await m_parts.outbox->countOpenErrors();
    if (open != 0) {
        emitStatus(SyncStatus::syncedWithErrors);
        AppLogger::warn(QStringLiteral("Synchronisation abgeschlossen – ") + QString::number(open)
                            + QStringLiteral(" Änderung(en) offen (failed/quarantined)."),
                        LogArea::sync);
    } else {
        emitStatus(SyncStatus::synced);
        AppLogger::debug(QStringLiteral("Synchronisation erfolgreich abgeschlossen."), LogArea::sync);
    }
    co_return RoundEnd::done;
}

// One request's way: prepare, push, settle what the server refused, mark what it took, record the
// counters it received, and apply the page it sent back.
QCoro::Task<SyncOrchestrator::Exchange> SyncOrchestrator::exchange(std::optional<QString> cursor,
                                                                   std::shared_ptr<Rebuild> rebuild)
{
    // The order matters. The outbox and the counters are settled before the epoch check and before
    // the page is applied, so what the server took counts as delivered even if its page is then
    // discarded.
    auto preparing = prepare(std::move(cursor), rebuild != nullptr);
    std::optional<Trip> trip = co_await preparing;
    if (!trip) {
        co_return Stopped{};
    }
    auto pushing = push(*trip);
    SyncPushOutcome outcome = co_await pushing;
    if (m_disposed) {
        co_return Stopped{};
    }
    auto* accepted = std::get_if<SyncAccepted>(&outcome);
    if (!accepted) {
        co_return ended(outcome, trip->watermark);
    }
    SyncResponse& response = accepted->response;
    reportEnvelopeVersion(response);
    auto settling = settleRejections(response, trip->payload);
    const QList<QString> acceptedIds = co_await settling;
    auto marking = markAccepted(acceptedIds);
    co_await marking;
    auto recording = recordDebts(trip->payload);
    co_await recording;
    // The answer comes from another epoch than the pages before it. Its page is not applied, and
    // rebuild() decides whether to start over.
    if (rebuild && !rebuild->epoch.accepts(epochOf(response))) {
        co_return EpochSwitched{};
    }
    // Marked only once an answer was accepted, so a request refused as too large asks for the same
    // records again.
    for (const RecordRef& record : trip->payload.refetch) {
        m_askedDebts.insert(record);
    }
    // Disposal is checked this late on purpose of the order above: the outbox is settled for an
    // answer that did arrive, and only the page is withheld.
    if (m_disposed) {
        co_return Stopped{};
    }
    auto applying = applyPull(response, *trip, rebuild.get());
    co_return co_await applying;
}

QCoro::Task<std::optional<SyncOrchestrator::Trip>> SyncOrchestrator::prepare(std::optional<QString> cursor,
                                                                             bool rebuilding)
{
    Trip trip;
    // A full pull leaves the trip's watermark empty. ended() relies on that and treats a 409 to
    // such a request as an error.
    if (!rebuilding) {
        trip.watermark = co_await m_parts.watermarks->lastServerSync();
    }
    // Taken before the payload is read, so a change made during the preparation is not older than
    // this time.
    trip.preparedAt = now();
    auto preparing = m_parts.payloadFactory->preparePayload(m_askedDebts, m_budget, cursor, rebuilding, trip.watermark);
    trip.payload = co_await preparing;
    if (m_disposed) {
        co_return std::nullopt;
    }
    co_return trip;
}

QCoro::Task<SyncPushOutcome> SyncOrchestrator::push(Trip& trip)
{
    trip.sentAt = now();
    // Moves the body out instead of copying it. The trip's envelope is empty from here on, so a
    // repeat has to prepare a new payload.
    SyncRequest request{std::exchange(trip.payload.envelope, {})};
    auto pushing = m_parts.gateway->push(std::move(request));
    SyncPushOutcome outcome = co_await pushing;
    trip.answeredAt = now();
    co_return outcome;
}

void SyncOrchestrator::reportEnvelopeVersion(const SyncResponse& response)
{
    const SyncEnvelopeVersion version = response.remoteVersion();
    AppLogger::debug(QStringLiteral("Server-Envelope-Version: ") + version.toString(), LogArea::sync);
    if (m_parts.callbacks.onEnvelopeVersion) {
        m_parts.callbacks.onEnvelopeVersion(version);
    }
}

// Files the refused mutations' outbox rows under the server's reasons; the rows the server took.
QCoro::Task<QList<QString>> SyncOrchestrator::settleRejections(const SyncResponse& response,
                                                               const SyncPayloadResult& payload)
{
    // Throws on a malformed member before any outbox row has been touched.
    const QList<std::pair<QString, QString>> rejections = response.rejections();
    std::map<QString, QList<QString>> rejectedIds;
    QSet<QString> rejectedOutbox;
    for (const auto& [mutationId, reason] : rejections) {
        // One mutation may stand for several outbox rows, so a refusal is spread to all of them.
        // An id the payload does not know is passed on as its own row id.
        const auto recorded = payload.outboxIdsByMutation.find(mutationId);
        const QList<QString> ids =
            recorded == payload.outboxIdsByMutation.end() ? QList<QString>{mutationId} : recorded->second;
        rejectedIds[mutationId] = ids;
        for (const QString& id : ids) {
            rejectedOutbox.insert(id);
        }
    }
    QList<QString> acceptedIds;
    // With rows a, b and c sent, and a refused mutation made of a and b, only c remains accepted.
    for (const QString& id : payload.outboxIds) {
        if (!rejectedOutbox.contains(id)) {
            acceptedIds.append(id);
        }
    }
    if (!rejections.isEmpty()) {
        AppLogger::warn(QStringLiteral("Server hat ") + QString::number(rejections.size())
                            + QStringLiteral(" Mutation(en) abgelehnt – als failed markiert."),
                        LogArea::sync);
        auto rejecting = m_parts.outbox->applyRejections(rejectedIds, now(), rejections);
        const QList<QuarantinedMutation> quarantined = co_await rejecting;
        // Only the rows that the outbox put into quarantine are reported as a condition; other
        // refusals are covered by the warning above.
        for (const QuarantinedMutation& mutation : quarantined) {
            AppLogger::condition(toCondition(SyncCondition::mutationQuarantined),
                                 QStringLiteral("Mutation in ") + mutation.table
                                     + QStringLiteral(" quarantänisiert (Strike ") + QString::number(mutation.strikes)
                                     + u'/' + QString::number(kOutboxStrikeLimit) + QStringLiteral(", Grund: ")
                                     + mutation.reason.value_or(QStringLiteral("unbekannt")) + QStringLiteral(")."),
                                 LogArea::sync);
        }
    }
    co_return acceptedIds;
}

QCoro::Task<void> SyncOrchestrator::markAccepted(QList<QString> acceptedIds)
{
    if (!acceptedIds.isEmpty()) {
        auto marking = m_parts.outbox->markSynced(acceptedIds);
        co_await marking;
    }
}

// The device counters the request carried count as delivered.
QCoro::Task<void> SyncOrchestrator::recordDebts(const SyncPayloadResult& payload)
{
    // Called only after an accepted answer, so counters from a request that failed stay
    // undelivered and can go out again.
    if (!payload.debtCounts.empty()) {
        auto delivering = m_parts.debts->countsDelivered(payload.debtCounts);
        co_await delivering;
    }
}

// The answer's server time, once the clock has observed the answer's rows and learned the time from
// the request's round trip.
QCoro::Task<Instant> SyncOrchestrator::learnServerTime(const SyncResponse& response, const Trip& trip)
{
    const SyncRecordJson stamp = response.serverTimestamp();
    const std::optional<Instant> serverTime =
        stamp.is_string() ? Instant::tryParseIso(QString::fromStdString(stamp.get<std::string>())) : std::nullopt;
    // Throws before the page reaches the processor, so neither rows nor watermark change on an
    // answer without a readable time.
    if (!serverTime) {
        throw StateError(QStringLiteral("Sync: Die Antwort trug keine lesbare Server-Zeit."));
    }
    SyncClock& clock = m_parts.payloadFactory->clock();
    // Looks through the whole answer, so this must run before applyPull() moves the object away.
    const std::optional<QString> highest = m_parts.processor->highestClockIn(response.object);
    auto observing = clock.observe(highest, *serverTime);
    const bool observed = co_await observing;
    // A clock above the ceiling does not stop the page from being applied. It is reported once in
    // the life of this object, not for every page.
    if (!observed && !m_ceilingBreachReported) {
        m_ceilingBreachReported = true;
        AppLogger::error(QStringLiteral("Sync: Die Antwort trug eine Uhr über ihrem Stempel und der Zeit der Uhr plus "
                                        "Toleranz (Decke gebrochen); sie wird nicht gelernt."),
                         LogArea::sync, std::make_exception_ptr(ClockCeilingBreach()));
    }
    auto learning = clock.learnServerTime(*serverTime, trip.answeredAt, trip.sentAt);
    co_await learning;
    bool aligned = true;
    // Whatever the check throws is reduced to a flag, so the round fails with one error that names
    // the answer as the cause.
    try {
        auto checking = clock.requireAligned();
        co_await checking;
    } catch (...) {
        aligned = false;
    }
    if (!aligned) {
        throw StateError(QStringLiteral("Sync: Die Antwort trug keine Server-Zeit."));
    }
    co_return *serverTime;
}

// Hands the page to the processor and moves the watermark on (or, in a full pull, keeps it for its end).
QCoro::Task<SyncOrchestrator::Exchange> SyncOrchestrator::applyPull(SyncResponse& response, const Trip& trip,
                                                                    Rebuild* rebuild)
{
    // The clock learns from the answer before any of its rows are handed on, and a failure here
    // leaves the page unapplied.
    auto learning = learnServerTime(response, trip);
    const Instant serverTime = co_await learning;
    if (rebuild) {
        // Notes which records the page shows, before the object is moved into the processor.
        // completeRebuild() later receives this together with the ids held at the start.
        m_parts.processor->see(response.object, rebuild->sight);
    }
    // Read before the page goes to the processor, which takes it whole.
    const std::optional<QString> next = response.nextCursor();
    const std::optional<QString> pageMark = response.watermark();
    auto processing = m_parts.processor->processResponse(std::move(response.object), serverTime);
    co_await processing;
    if (m_disposed) {
        co_return Stopped{};
    }

    if (!rebuild) {
        // A page without a watermark keeps the one the request was built on, and an unchanged one
        // is not written again. Storing comes after processing: if the processor throws, the old
        // watermark stays and the next round asks for the same changes once more.
        const std::optional<QString> newMark = pageMark ? pageMark : trip.watermark;
        if (newMark && newMark != trip.watermark) {
            auto storing = m_parts.watermarks->setLastServerSync(*newMark);
            co_await storing;
        }
        // Only the last page completes the pull, so the local sync time waits for it.
        if (!next) {
            auto stamping = m_parts.watermarks->setLastLocalSync(trip.preparedAt);
            co_await stamping;
        }
        co_return PageDone{next, trip.payload.morePending, serverTime};
    }
    // The watermark is held back in the rebuild and not stored, since a half-finished full pull
    // must not look complete. A later page without one leaves the earlier value in place.
    if (pageMark) {
        rebuild->watermark = pageMark;
    }
    // More pending mutations are not reported here: rebuild() only follows the cursor, and
    // exchangePages() sends the rest afterwards.
    co_return PageDone{next, false, serverTime};
}

// Turns every outcome except acceptance into the next step for the caller, and does the side
// effects of it here: status, retry plan and budget. Both exchange() and sendReplay() use it, so
// the two kinds of request react alike.
SyncOrchestrator::Exchange SyncOrchestrator::ended(const SyncPushOutcome& outcome,
                                                   const std::optional<QString>& watermark)
{
    return std::visit(
        [&](const auto& refused) -> Exchange {
            using T = std::decay_t<decltype(refused)>;
            if constexpr (std::is_same_v<T, SyncRebuildRequired>) {
                // The watermark is handed back so that the rebuild can tell whether the store
                // still holds the one the server refused. Without one there is nothing to compare
                // and the answer makes no sense.
                if (!watermark) {
                    throw StateError(QStringLiteral("Sync: 409 (Horizont) auf eine Anfrage ohne Wasserzeichen."));
                }
                return RebuildRequired{*watermark};
            } else if constexpr (std::is_same_v<T, SyncRestoreRequired>) {
                if (!watermark) {
                    throw StateError(QStringLiteral("Sync: 409 (Rückspielung) auf eine Anfrage ohne Wasserzeichen."));
                }
                return RestoreRequired{*watermark};
            } else if constexpr (std::is_same_v<T, SyncFormatRejected>) {
                // Set before the status is told, because emitStatus() reads it. From now on run()
                // returns at once and no retry is planned.
                m_formatTooOld = true;
                AppLogger::error(QStringLiteral("Sync-Format nicht unterstützt (426)"), LogArea::sync, refused.error);
                emitStatus(SyncStatus::formatTooOld);
                return Stopped{};
            } else if constexpr (std::is_same_v<T, SyncThrottled>) {
                QString line = QStringLiteral("Sync gedrosselt (429)");
                if (refused.retryAfter) {
                    line += QStringLiteral(" — Server nennt ") + QString::number(refused.retryAfter->count())
                            + QLatin1Char('s');
                }
                AppLogger::debug(line, LogArea::sync);
                // While a retry is planned, no new status is told; the error status appears only
                // when the ladder has no attempt left.
                if (!handleRetry(refused.retryAfter)) {
                    emitStatus(SyncStatus::error);
                }
                return Stopped{};
            } else if constexpr (std::is_same_v<T, SyncPayloadTooLarge>) {
                // Halves down to the minimum: with a minimum of 300, a budget of 1000 would become
                // 500 and then 300, not 250. The value is a member, so later requests start with
                // the smaller size.
                if (m_budget > kMinimumBudget) {
                    m_budget = std::max(m_budget / 2, kMinimumBudget);
                    AppLogger::debug(QStringLiteral("Push zu groß (413), Budget jetzt ") + QString::number(m_budget)
                                         + QStringLiteral(" Bytes."),
                                     LogArea::sync);
                    return ShrinkAndRetry{};
                }
                // At the minimum another attempt right away would be refused in the same way, so
                // the round ends and the retry ladder takes over.
                AppLogger::condition(toCondition(SyncCondition::pushBodyLimitBelowContract),
                                     QStringLiteral("Push: 413 auch mit dem kleinsten Budget (")
                                         + QString::number(m_budget)
                                         + QStringLiteral(" Bytes). Die Körper-Grenze vor dem Server liegt unter dem "
                                                          "Vertrag."),
                                     LogArea::sync);
                emitStatus(SyncStatus::error);
                handleRetry();
                return Stopped{};
            } else if constexpr (std::is_same_v<T, SyncSessionRejected>) {
                // No retry is planned, since repeating with a refused session would not help.
                // emitStatus() shows an error from here on.
                m_sessionRejected = true;
                AppLogger::warn(QStringLiteral("Sync gestoppt: ") + refused.message + QStringLiteral(" (")
                                    + codeText(refused.code) + QLatin1Char(')'),
                                LogArea::sync);
                emitStatus(SyncStatus::error);
                return Stopped{};
            } else {
                // Both callers handle acceptance before they get here; the branch exists because
                // the visitor must cover every alternative.
                throw ArgumentError(QStringLiteral("Eine angenommene Antwort endet keinen Austausch."));
            }
        },
        outcome);
}

void SyncOrchestrator::reportEpochUnknown(const FullPullEpoch& epoch)
{
    // Tells a pull that was to be pinned but got no epoch from one not yet pinned at all. It runs
    // before the first page and again after each, since the epoch may be settled by an answer.
    if (epoch.pinned && !epoch.epoch && !m_epochUnknownReported) {
        m_epochUnknownReported = true;
        AppLogger::error(QStringLiteral("Sync: Der Server nennt keine Epoche; der Voll-Pull läuft ungepinnt."),
                         LogArea::sync, std::make_exception_ptr(SyncEpochUnknown()));
    }
}

// Pulls everything and replaces the watermark only at the end. `watermark` is the value expected
// in the store throughout, `pin` counts only after a heal. True means the caller should look at
// the store again, even if this pull was given up as no longer needed; false means the round has
// to stop.
QCoro::Task<bool> SyncOrchestrator::rebuild(std::optional<QString> watermark, RebuildCause cause,
                                            std::optional<QString> pin)
{
    switch (cause) {
    case RebuildCause::horizon:
        // Only the rebuild behind the horizon has a status of its own; the other causes keep the
        // one already shown.
        emitStatus(SyncStatus::rebuilding);
        AppLogger::debug(QStringLiteral("Das Wasserzeichen liegt hinter dem Horizont (409). Baue neu auf…"),
                         LogArea::sync);
        break;
    case RebuildCause::afterHeal:
        AppLogger::debug(QStringLiteral("Wiederspielen durch. Ziehe voll in seiner Epoche…"), LogArea::sync);
        break;
    case RebuildCause::fresh:
        AppLogger::debug(QStringLiteral("Kein Wasserzeichen. Ziehe voll…"), LogArea::sync);
        break;
    }
    int switches = 0;
    for (;;) {
        // Listed before the first page, so rows added on the device during the pull are not among
        // the ids compared at the end.
        auto listing = m_parts.store->allIds(nullptr);
        const std::map<QString, QSet<QString>> startIds = co_await listing;
        if (m_disposed) {
            co_return false;
        }
        // Every start gets a fresh state, so records seen and the watermark noted in an abandoned
        // pull do not leak into the next.
        auto pull = std::make_shared<Rebuild>();
        if (cause == RebuildCause::afterHeal) {
            pull->epoch = FullPullEpoch::pinnedTo(pin);
        }
        reportEpochUnknown(pull->epoch);

        std::optional<QString> cursor;
        bool switched = false;
        for (;;) {
            // Read again before every page. This pull stores nothing until it completes, so any
            // difference was made by someone else.
            const std::optional<QString> stored = co_await m_parts.watermarks->lastServerSync();
            if (m_disposed) {
                co_return false;
            }
            // Someone else moved the watermark: this pull is no longer needed.
            if (stored != watermark) {
                co_return true;
            }
            auto exchanging = exchange(cursor, pull);
            const Exchange result = co_await exchanging;
            m_unreachableLogged = false;
            // The same page is asked for again with the halved budget; what was seen so far stays
            // valid.
            if (std::holds_alternative<ShrinkAndRetry>(result)) {
                continue;
            }
            if (std::holds_alternative<EpochSwitched>(result)) {
                switched = true;
                break;
            }
            const auto* page = std::get_if<PageDone>(&result);
            // What is left here is Stopped: requests of a full pull carry no watermark, and
            // ended() throws on a 409 to those.
            if (!page) {
                co_return false;
            }
            reportEpochUnknown(pull->epoch);
            if (page->nextCursor) {
                cursor = page->nextCursor;
                continue;
            }
            if (m_disposed) {
                co_return false;
            }
            // Without a watermark from any page there is no point from which later rounds could go
            // on, so the pull cannot be completed.
            if (!pull->watermark) {
                throw StateError(QStringLiteral("Sync: Der Voll-Pull endete ohne Wasserzeichen."));
            }
            // Gets both the new watermark and the one expected in the store. A completion that
            // reports itself as not completed still returns true, as the caller reads the store
            // again anyway.
            auto completing = m_parts.processor->completeRebuild(startIds, cause, *pull->watermark, pull->sight,
                                                                 watermark, m_parts.watermarks);
            const RebuildCompletion completion = co_await completing;
            if (completion.completed && completion.dropped > 0) {
                AppLogger::debug(QStringLiteral("Voll-Pull durch: ") + QString::number(completion.dropped)
                                     + QStringLiteral(" Zeile(n) verworfen, die der Server nicht mehr kennt."),
                                 LogArea::sync);
            }
            co_return true;
        }
        if (!switched) {
            co_return false;
        }
        // A new epoch right after a replay means that what was replayed may be gone. Dropping the
        // healing makes the next heal begin at the first batch; the limit in recover() still
        // holds.
        if (cause == RebuildCause::afterHeal) {
            AppLogger::debug(QStringLiteral("Die Epoche wechselte nach dem Wiederspielen. Heile noch einmal…"),
                             LogArea::sync);
            m_healing.reset();
            co_return true;
        }
        // The first switch starts the pull over, the second throws, so a server that keeps
        // changing its epoch cannot hold the round forever.
        if (++switches > 1) {
            throw StateError(QStringLiteral("Sync: Die Epoche wechselte öfter als 1 Mal mitten in einem Voll-Pull."));
        }
        AppLogger::debug(QStringLiteral("Die Epoche wechselte mitten im Voll-Pull (Rückspielung). Beginne ihn neu…"),
                         LogArea::sync);
    }
}

// Heals after a server restore: replays what this device holds, batch by batch (kept across rounds
// for the same watermark), then pulls in full within the restored epoch.
QCoro::Task<bool> SyncOrchestrator::heal(QString watermark)
{
    // Progress survives a failed round: with the same watermark the replay goes on at the batch
    // that was not finished. Another watermark means another healing, from the start.
    if (!m_healing || m_healing->watermark != watermark) {
        m_healing = std::make_shared<Healing>();
        m_healing->watermark = watermark;
    }
    auto healing = m_healing;
    // If the replay went through but the full pull failed, the next round repeats only the pull.
    if (!healing->done) {
        auto replaying = replay(healing, watermark);
        const std::optional<bool> endedEarly = co_await replaying;
        if (endedEarly) {
            co_return *endedEarly;
        }
        healing->done = true;
        reportRequeued(*healing, watermark);
    }
    // Pinned to the epoch the replay was answered in, so pages from a server restored once more
    // are not mixed in.
    auto pulling = rebuild(watermark, RebuildCause::afterHeal, healing->epoch);
    const bool pulled = co_await pulling;
    // Both rebuild() and replay() may have dropped or replaced the member, and only the healing
    // that was finished here may be cleared. If the pull stopped, it stays for the next round.
    if (pulled && m_healing == healing) {
        m_healing.reset();
    }
    co_return pulled;
}

// Sends the replay batches from the healing's position on; none when every batch went, otherwise how
// the heal ends before its full pull. `healing` is replaced when the server was restored once more.
QCoro::Task<std::optional<bool>> SyncOrchestrator::replay(std::shared_ptr<Healing>& healing, QString watermark)
{
    // A default position is the very beginning, so a resumed replay does not log the start again.
    if (healing->position == ReplayPosition{}) {
        AppLogger::debug(QStringLiteral("Der Server wurde zurückgespielt (409). Spiele zurück, was dieses Gerät hält…"),
                         LogArea::sync);
    }
    while (healing->position) {
        const std::optional<QString> stored = co_await m_parts.watermarks->lastServerSync();
        if (m_disposed) {
            co_return false;
        }
        // The watermark was moved by someone else, so the healing for the old one is pointless.
        // True sends the caller back to the store.
        if (stored != watermark) {
            m_healing.reset();
            co_return true;
        }
        // Prepared anew on each pass. After a 413 the position is unchanged and the budget
        // smaller, so the same stretch goes out in smaller batches.
        auto preparing = m_parts.payloadFactory->prepareReplay(m_budget, *healing->position, watermark);
        const ReplayBatch batch = co_await preparing;
        if (m_disposed) {
            co_return false;
        }
        QList<RecordRef> requeue = batch.requeue;
        // The first request goes out even without mutations, because its answer names the epoch
        // the full pull is pinned to. Later batches without mutations are not sent, but their
        // records to requeue still count.
        if (!batch.envelope["mutations"].empty() || !healing->sentOnce) {
            auto sending = sendReplay(healing, watermark, batch, requeue);
            const ReplayTurn turn = co_await sending;
            if (turn == ReplayTurn::again) {
                // Goes round without moving the position: either the batch was too large, or
                // `healing` now points to a fresh start.
                continue;
            }
            if (turn == ReplayTurn::healed) {
                m_healing.reset();
                co_return true;
            }
            if (turn == ReplayTurn::stopped) {
                co_return false;
            }
        }
        // Requeued before the position moves on. If this throws, the batch is replayed again in
        // the next round rather than its refused records being lost.
        if (!requeue.isEmpty()) {
            auto requeueing = m_parts.outbox->enqueueAsWrites(nullptr, requeue);
            co_await requeueing;
            if (m_disposed) {
                co_return false;
            }
            healing->requeued += requeue.size();
        }
        // No next position ends the loop and with it the replay.
        healing->position = batch.next;
    }
    co_return std::nullopt;
}

// Pushes one replay batch; the records of the mutations the server refused join `requeue`.
QCoro::Task<SyncOrchestrator::ReplayTurn> SyncOrchestrator::sendReplay(std::shared_ptr<Healing>& healing,
                                                                       const QString& watermark,
                                                                       const ReplayBatch& batch,
                                                                       QList<RecordRef>& requeue)
{
    SyncRequest request{batch.envelope};
    auto pushing = m_parts.gateway->push(std::move(request));
    const SyncPushOutcome outcome = co_await pushing;
    if (m_disposed) {
        co_return ReplayTurn::stopped;
    }
    m_unreachableLogged = false;
    const auto* accepted = std::get_if<SyncAccepted>(&outcome);
    if (!accepted) {
        const Exchange result = ended(outcome, watermark);
        // The watermark is behind the horizon, so replaying for it is over. It stays in the store,
        // and the ordinary exchange that follows can lead to a rebuild.
        if (std::holds_alternative<RebuildRequired>(result)) {
            co_return ReplayTurn::healed;
        }
        if (std::holds_alternative<RestoreRequired>(result)) {
            // The replay is itself the answer to that demand, so meeting it here would only lead
            // in a circle.
            throw StateError(QStringLiteral("Sync: 409 (Rückspielung) auf das Wiederspielen."));
        }
        if (std::holds_alternative<ShrinkAndRetry>(result)) {
            co_return ReplayTurn::again;
        }
        co_return ReplayTurn::stopped;
    }
    healing->sentOnce = true;
    // Every accepted batch is progress, so a long replay with several interruptions does not use
    // up the retry ladder.
    m_attempts = 0;
    const std::optional<QString> epoch = epochOf(accepted->response);
    // If earlier batches were answered in epoch "a" and this one in "b", the earlier ones are no
    // longer there. The fresh healing takes "b" as its epoch and begins at the first batch.
    if (healing->epoch && epoch != healing->epoch) {
        AppLogger::debug(QStringLiteral("Der Server wurde während der Heilung noch einmal zurückgespielt. "
                                        "Spiele von vorn zurück…"),
                         LogArea::sync);
        auto restarted = std::make_shared<Healing>();
        restarted->watermark = watermark;
        restarted->epoch = epoch;
        // This answer has already named the new epoch, so an empty first batch need not be sent
        // for it.
        restarted->sentOnce = true;
        // Both the member and the caller's reference must change: the member for later rounds, the
        // reference for the loop in replay().
        m_healing = restarted;
        healing = restarted;
        co_return ReplayTurn::again;
    }
    if (!healing->epoch) {
        healing->epoch = epoch;
    }
    for (const auto& [mutationId, reason] : accepted->response.rejections()) {
        // The record behind a refused mutation goes back to the outbox as a normal write. A
        // mutation unknown to the batch adds only its reason to the report.
        if (const auto record = batch.recordsByMutation.find(mutationId); record != batch.recordsByMutation.end()) {
            requeue.append(record->second);
        }
        healing->reasons.insert(reason);
    }
    co_return ReplayTurn::onward;
}

// Records that went back as open work are reported once per watermark.
void SyncOrchestrator::reportRequeued(const Healing& healing, const QString& watermark)
{
    if (healing.requeued <= 0) {
        return;
    }
    const RestoreReplayRequeued report(healing.reasons, healing.requeued);
    // A heal for the same watermark may be repeated; the second report goes to the debug log, so
    // one restore does not raise the same error again and again.
    if (m_requeueReportedFor != watermark) {
        m_requeueReportedFor = watermark;
        AppLogger::error(QStringLiteral("Sync: Nach der Rückspielung gehen Datensätze als offene Arbeit zurück, "
                                        "nicht mit ihren Uhren."),
                         LogArea::sync, std::make_exception_ptr(report));
    } else {
        AppLogger::debug(QStringLiteral("Wieder als offene Arbeit eingestellt: ") + report.toString(), LogArea::sync);
    }
}

// Plans the next full run and closes the gate until then. False means the ladder is used up: no
// timer is started, and the count stays until a finished round or an accepted replay batch resets
// it.
bool SyncOrchestrator::handleRetry(std::optional<std::chrono::seconds> serverSaid)
{
    const int limit = kRoundRetryLadder.attemptLimit().value_or(5);
    if (m_attempts >= limit) {
        return false;
    }
    ++m_attempts;
    RetryLadder::Duration wait = kRoundRetryLadder.waitFor(m_attempts, m_parts.random());
    bool fromServer = false;
    // The server's wait counts only if it is longer: against 4 s from the ladder, 30 s wins and 2
    // s is ignored. Only a wait that won is marked as the server's, and that mark keeps a
    // reconnect from opening the gate.
    if (serverSaid && std::chrono::duration_cast<RetryLadder::Duration>(*serverSaid) > wait) {
        wait = std::chrono::duration_cast<RetryLadder::Duration>(*serverSaid);
        fromServer = true;
    }
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
    AppLogger::debug(QStringLiteral("Retry #") + QString::number(m_attempts) + QStringLiteral(" in ")
                         + QString::number(waitMs.count()) + QStringLiteral("ms…"),
                     LogArea::sync);
    m_gateUntil = now().plus(wait);
    m_gateFromServer = fromServer;
    m_retryTimer->start(waitMs, false, [this] {
        // The gate opens before the run starts, since run() would otherwise turn back if the clock
        // still read a moment earlier than the end of the wait.
        m_gateUntil.reset();
        m_gateFromServer = false;
        startRun(Wish::full);
    });
    return true;
}

// Gate and timer belong together; with the timer left running, a full run would follow although
// the wait is already lifted.
void SyncOrchestrator::openGate()
{
    m_gateUntil.reset();
    m_gateFromServer = false;
    if (m_retryTimer) {
        m_retryTimer->stop();
    }
}

// The two final states override whatever the caller tells: a reconnect that reports "syncing"
// still shows the outdated format. If both hold, the format wins over the session.
void SyncOrchestrator::emitStatus(SyncStatus status)
{
    if (m_disposed) {
        return;
    }
    if (m_formatTooOld) {
        status = SyncStatus::formatTooOld;
    } else if (m_sessionRejected) {
        status = SyncStatus::error;
    }
    if (m_parts.callbacks.onStatus) {
        m_parts.callbacks.onStatus(status);
    }
}

// Pauses nest, so every pause needs its own resume. Only runs started by outbox changes are held
// back; reconnects, signals and performSync() go on.
void SyncOrchestrator::pauseDbObserver()
{
    ++m_pauseDepth;
    AppLogger::debug(QStringLiteral("DB Observer pausiert (Tiefe ") + QString::number(m_pauseDepth)
                         + QStringLiteral(")."),
                     LogArea::sync);
}

void SyncOrchestrator::resumeDbObserver()
{
    // A surplus resume stays at zero, so it cannot cancel out a later pause.
    if (m_pauseDepth > 0) {
        --m_pauseDepth;
    }
    if (m_pauseDepth == 0) {
        AppLogger::debug(QStringLiteral("DB Observer fortgesetzt."), LogArea::sync);
    }
}

QCoro::Task<bool> SyncOrchestrator::hasUnsyncedChanges()
{
    // Keeps this object alive while the outbox is asked, even if the caller lets go of it.
    const auto self = shared_from_this();
    auto asking = m_parts.outbox->hasEntries();
    co_return co_await asking;
}

QCoro::Task<int64_t> SyncOrchestrator::retryAllQuarantined()
{
    const auto self = shared_from_this();
    std::function<bool(QuarantineCause)> every = [](QuarantineCause) { return true; };
    auto rearming = m_parts.outbox->rearm(std::move(every));
    const int64_t count = co_await rearming;
    // The push is only requested and runs after the debounce, so the returned count says how many
    // rows were armed again, not how many were sent.
    if (count > 0) {
        request(Wish::pushIfDue);
    }
    co_return count;
}

Stream<QList<QuarantineCause>> SyncOrchestrator::quarantineCauses() const
{
    // Without an outbox the caller gets a default stream instead of a null access.
    return m_parts.outbox ? m_parts.outbox->quarantineCauses() : Stream<QList<QuarantineCause>>();
}

// Does not break off a request on its way. Running coroutines see the flag at their next check and
// stop, and from here on no status is told.
void SyncOrchestrator::dispose()
{
    m_disposed = true;
    stopListening();
}

}  // namespace sorvantik
