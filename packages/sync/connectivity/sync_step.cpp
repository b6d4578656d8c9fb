/*
 * Decides what the real-time channel does next from its state, one event, the time and a random
 * number. An attempt runs from token to ticket to open channel, and each answer is matched by its
 * mark, so that a late one can't move a newer attempt. Failures on the way and on the live channel
 * meet in backOff, which counts the streak, picks the wait and decides what is reported. The
 * handlers at the end of the chain return no value for events that aren't theirs, and syncStep
 * asks them in turn.
 */
#include "packages/sync/connectivity/sync_step.h"

#include "packages/sync/outbox/retry_ladder.h"

#include <chrono>
#include <optional>
#include <utility>

namespace sorvantik {

using namespace syncws;
using namespace std::chrono_literals;

namespace {

// A connection has to last this long before its loss counts as a new outage.
constexpr Instant::Duration kStreakWindow = 60s;
// Within this time after an immediate retry, a further one is not granted.
constexpr Instant::Duration kImmediateWindow = 60s;
// Measured from the first ping without an answer, not from the latest one.
constexpr Instant::Duration kReplyDeadline = 20s;
constexpr Instant::Duration kPersistedAfter = 120s;

enum class WaitMode { ladder, immediately, atCeiling };

// What sets one kind of failure apart from another in backOff. The defaults describe a plain
// failure: nothing to clean up, a wait from the ladder and outageBegan as the report.
struct BackOff
{
    // Clean-up that has to precede the report and the new retry.
    std::vector<SyncEffect> before;
    std::optional<int> closeCode;
    SyncDiagnosticEvent event = SyncDiagnosticEvent::outageBegan;
    std::optional<Instant> immediateAt;
    WaitMode mode = WaitMode::ladder;
    // A lower limit for the wait; it can lengthen the chosen wait but not shorten it.
    std::optional<Instant::Duration> serverSaid;
};

SyncStepResult ignore(const SyncConnectionState& state)
{
    return {{}, state};
}

// The start of an outage that was kept quiet so far; empty when there is none or it has been
// reported.
std::optional<Instant> unreportedSinceOf(const SyncConnectionState& state)
{
    if (const auto* s = std::get_if<Connecting>(&state)) {
        return s->unreportedSince;
    }
    if (const auto* s = std::get_if<Waiting>(&state)) {
        return s->unreportedSince;
    }
    if (const auto* s = std::get_if<Connected>(&state)) {
        return s->unreportedSince;
    }
    return std::nullopt;
}

// The raised mark makes answers to earlier attempts miss the new state. `attempt` is the number of
// failures so far in the streak, so a first try carries 0.
SyncStepResult startAttempt(const SyncConnectionState& state, int attempt, bool hasToken)
{
    Connecting next;
    next.mark = markOf(state) + 1;
    next.immediateAt = immediateAtOf(state);
    next.attempt = attempt;
    if (const auto* waiting = std::get_if<Waiting>(&state)) {
        next.unreportedSince = waiting->unreportedSince;
    }
    // The app may ask to connect while a retry is still pending; without the cancel that timer
    // would stay armed during the attempt.
    std::vector<SyncEffect> effects{CancelRetry{}};
    if (hasToken) {
        effects.emplace_back(FetchTicket{next.mark});
    } else {
        effects.emplace_back(FetchToken{next.mark});
    }
    return {std::move(effects), next};
}

std::vector<SyncEffect> teardown(const SyncConnectionState& state)
{
    std::vector<SyncEffect> effects{CancelRetry{}, StopHeartbeat{}};
    if (const auto live = liveMarkOf(state)) {
        effects.emplace_back(CloseChannel{*live});
    }
    return effects;
}

// Moves to Waiting after a failure. The streak number n drives the ladder and the reporting: the
// first failure is reported at once unless it was a normal end, later ones stay quiet until a
// held-back outage has lasted long enough.
SyncStepResult backOff(const SyncConnectionState& state, Instant now, double random, BackOff how)
{
    int n = 1;
    if (const auto* s = std::get_if<Connecting>(&state)) {
        n = s->attempt + 1;
    } else if (const auto* s = std::get_if<Waiting>(&state)) {
        n = s->attempt + 1;
    } else if (const auto* s = std::get_if<Connected>(&state)) {
        // A channel that dropped within a minute continues the failure streak.
        n = now.since(s->connectedAt) < kStreakWindow ? s->attempt + 1 : 1;
    }

    Instant::Duration wait{0};
    switch (how.mode) {
    case WaitMode::atCeiling:
        wait = kReconnectLadder.waitAtCeiling(random);
        break;
    case WaitMode::immediately:
        break;
    case WaitMode::ladder:
        wait = kReconnectLadder.waitFor(n, random);
        break;
    }
    // If the chosen wait is 4 s, a server wait of 30 s wins, but one of 2 s changes nothing.
    if (how.serverSaid && *how.serverSaid > wait) {
        wait = *how.serverSaid;
    }

    const std::optional<Instant> pending = unreportedSinceOf(state);
    // A server that closes in an orderly way or restarts is expected to be back soon, so the first
    // such close only notes the time instead of raising a report.
    const bool normalEnd = n == 1 && how.event == SyncDiagnosticEvent::outageBegan && how.closeCode
                           && (*how.closeCode == 1000 || *how.closeCode == 1001 || *how.closeCode == 1012);
    // After a normal end at 0 s, a failure at 50 s keeps the note and one at 130 s reports
    // outagePersisted. The note is then dropped, so the same outage isn't reported twice.
    const bool persisted = n >= 2 && pending && now.since(*pending) >= kPersistedAfter;

    Waiting next;
    next.mark = markOf(state);
    next.attempt = n;
    // The time of the last immediate retry has to survive the state change, or the limit on
    // immediate retries would forget it.
    next.immediateAt = how.immediateAt ? how.immediateAt : immediateAtOf(state);
    if (normalEnd) {
        next.unreportedSince = now;
    } else if (n != 1 && !persisted) {
        next.unreportedSince = pending;
    }

    std::vector<SyncEffect> effects = std::move(how.before);
    if (n == 1 && !normalEnd) {
        effects.emplace_back(RecordDiagnostics{{how.event, n, how.closeCode, std::nullopt}});
    }
    if (persisted) {
        effects.emplace_back(RecordDiagnostics{{SyncDiagnosticEvent::outagePersisted, n, std::nullopt, std::nullopt}});
    }
    // A wait of zero takes this route too, so an immediate retry still comes back as a RetryDue
    // event.
    effects.emplace_back(ScheduleRetry{now.plus(wait)});
    // A connect request counts as answered once the machine waits; it doesn't wait for the retry.
    effects.emplace_back(CompleteRequest{});
    return {std::move(effects), next};
}

// The Connecting state of the event's own attempt, or none.
const Connecting* ownConnecting(const SyncConnectionState& state, int mark)
{
    const auto* connecting = std::get_if<Connecting>(&state);
    return connecting && connecting->mark == mark ? connecting : nullptr;
}

const Connected* ownConnected(const SyncConnectionState& state, int mark)
{
    const auto* connected = std::get_if<Connected>(&state);
    return connected && connected->mark == mark ? connected : nullptr;
}

// Requests of the app and the retry timer: end, disconnect, connect (or probe a live channel), retry.
std::optional<SyncStepResult> onRequest(const SyncConnectionState& state, const SyncConnectionEvent& event)
{
    if (std::holds_alternative<Disposed>(event)) {
        auto effects = teardown(state);
        effects.emplace_back(CompleteRequest{});
        return SyncStepResult{std::move(effects), Terminated{markOf(state), immediateAtOf(state)}};
    }
    if (std::holds_alternative<DisconnectRequested>(event)) {
        auto effects = teardown(state);
        effects.emplace_back(CompleteRequest{});
        // Keeps the mark and the time of the last immediate retry: the next attempt gets a fresh
        // number, and disconnecting doesn't reset the limit on immediate retries.
        return SyncStepResult{std::move(effects), Disconnected{markOf(state), immediateAtOf(state)}};
    }
    if (const auto* request = std::get_if<ConnectRequested>(&event)) {
        if (std::holds_alternative<Rejected>(state) || std::holds_alternative<Disconnected>(state)) {
            return startAttempt(state, 0, request->hasToken);
        }
        if (const auto* waiting = std::get_if<Waiting>(&state)) {
            // Cuts the wait short but keeps the streak, so repeated requests don't bring the
            // ladder back to its start.
            return startAttempt(state, waiting->attempt, request->hasToken);
        }
        if (const auto* connected = std::get_if<Connected>(&state)) {
            // A connect request on a live channel only probes it.
            return SyncStepResult{{SendPing{connected->mark}, CompleteRequest{}}, state};
        }
        // While connecting, the request starts nothing of its own; the CompleteRequest of the
        // running attempt answers it too.
        return ignore(state);
    }
    if (std::holds_alternative<RetryDue>(event)) {
        if (const auto* waiting = std::get_if<Waiting>(&state)) {
            // A retry passes no token knowledge on, so it asks again whether one is stored and
            // ends in Disconnected if it has gone.
            return startAttempt(state, waiting->attempt, false);
        }
        return ignore(state);
    }
    return std::nullopt;
}

// The answers that lead up to the channel: the token, then the ticket.
std::optional<SyncStepResult> onCredentials(const SyncConnectionState& state, const SyncConnectionEvent& event,
                                            Instant now, double random)
{
    if (const auto* e = std::get_if<TokenArrived>(&event)) {
        return ownConnecting(state, e->mark) ? SyncStepResult{{FetchTicket{e->mark}}, state} : ignore(state);
    }
    if (const auto* e = std::get_if<NoToken>(&event)) {
        if (!ownConnecting(state, e->mark)) {
            return ignore(state);
        }
        return SyncStepResult{{CompleteRequest{}}, Disconnected{markOf(state), immediateAtOf(state)}};
    }
    if (const auto* e = std::get_if<TokenFetchFailed>(&event)) {
        return ownConnecting(state, e->mark) ? backOff(state, now, random, {}) : ignore(state);
    }
    if (const auto* e = std::get_if<TicketArrived>(&event)) {
        return ownConnecting(state, e->mark) ? SyncStepResult{{OpenChannel{e->mark, e->ticket}}, state} : ignore(state);
    }
    if (const auto* e = std::get_if<TicketRejected>(&event)) {
        const Connecting* connecting = ownConnecting(state, e->mark);
        if (!connecting) {
            return ignore(state);
        }
        // Schedules no retry: Rejected is left by a new connect request, a disconnect or a
        // dispose, not by time.
        return SyncStepResult{
            {RecordDiagnostics{{SyncDiagnosticEvent::sessionRejected, connecting->attempt, std::nullopt, std::nullopt}},
             CompleteRequest{}},
            Rejected{markOf(state), immediateAtOf(state)}};
    }
    if (const auto* e = std::get_if<TicketFetchFailed>(&event)) {
        if (!ownConnecting(state, e->mark)) {
            return ignore(state);
        }
        BackOff how;
        how.serverSaid = e->serverWait;
        return backOff(state, now, random, std::move(how));
    }
    return std::nullopt;
}

// The channel's opening: ready, or its handshake timed out or failed.
std::optional<SyncStepResult> onOpening(const SyncConnectionState& state, const SyncConnectionEvent& event, Instant now,
                                        double random)
{
    if (const auto* e = std::get_if<ChannelReady>(&event)) {
        const Connecting* connecting = ownConnecting(state, e->mark);
        if (!connecting) {
            // The attempt was given up while its channel was opening. The channel is open all the
            // same and has to be closed by its own mark.
            return SyncStepResult{{CloseChannel{e->mark}}, state};
        }
        Connected next;
        next.mark = connecting->mark;
        next.immediateAt = connecting->immediateAt;
        next.connectedAt = now;
        // Kept although the channel is up, because a drop within the streak window counts on from
        // here.
        next.attempt = connecting->attempt;
        next.unreportedSince = connecting->unreportedSince;
        std::vector<SyncEffect> effects;
        // The very first connection has attempt 0 and ends no outage.
        if (connecting->attempt > 0) {
            effects.emplace_back(
                RecordDiagnostics{{SyncDiagnosticEvent::outageEnded, connecting->attempt, std::nullopt, std::nullopt}});
        }
        effects.emplace_back(ListenToChannel{e->mark});
        effects.emplace_back(StartHeartbeat{e->mark});
        effects.emplace_back(CompleteRequest{});
        return SyncStepResult{std::move(effects), next};
    }
    if (const auto* e = std::get_if<HandshakeTimedOut>(&event)) {
        if (!ownConnecting(state, e->mark)) {
            return ignore(state);
        }
        BackOff how;
        // The heartbeat starts only with a ready channel, so there is just the channel to close
        // here.
        how.before = {CloseChannel{e->mark}};
        return backOff(state, now, random, std::move(how));
    }
    if (const auto* e = std::get_if<HandshakeFailed>(&event)) {
        if (!ownConnecting(state, e->mark)) {
            return ignore(state);
        }
        BackOff how;
        how.before = {CloseChannel{e->mark}};
        return backOff(state, now, random, std::move(how));
    }
    return std::nullopt;
}

// The live channel: frames, heartbeats, failures and its close.
std::optional<SyncStepResult> onChannel(const SyncConnectionState& state, const SyncConnectionEvent& event, Instant now,
                                        double random)
{
    if (const auto* e = std::get_if<FrameReceived>(&event)) {
        const Connected* connected = ownConnected(state, e->mark);
        if (!connected) {
            return ignore(state);
        }
        // Any frame is a sign of life.
        const Connected next = connected->copyWith(std::nullopt, true);
        if (std::holds_alternative<SignalFrame>(e->frame)) {
            return SyncStepResult{{EmitSyncEvent{}}, next};
        }
        if (const auto* unreadable = std::get_if<UnreadableFrame>(&e->frame)) {
            return SyncStepResult{
                {RecordDiagnostics{{SyncDiagnosticEvent::frameUnreadable, 0, std::nullopt, unreadable->reason}}}, next};
        }
        return SyncStepResult{{}, next};
    }
    if (const auto* e = std::get_if<HeartbeatDue>(&event)) {
        const Connected* connected = ownConnected(state, e->mark);
        if (!connected) {
            return SyncStepResult{{StopHeartbeat{}}, state};
        }
        // With the first unanswered ping at 0 s, a tick at 19 s pings again and keeps 0 s as the
        // start, and a tick at 20 s gives the channel up.
        if (!connected->awaitingReplySince || now.since(*connected->awaitingReplySince) < kReplyDeadline) {
            return SyncStepResult{{SendPing{e->mark}},
                                  connected->copyWith(connected->awaitingReplySince.value_or(now))};
        }
        BackOff how;
        how.before = {StopHeartbeat{}, CloseChannel{e->mark}};
        // A channel that went silent gets the ladder's ceiling wait whatever the length of the
        // streak.
        how.mode = WaitMode::atCeiling;
        how.event = SyncDiagnosticEvent::replyDeadlineMissed;
        return backOff(state, now, random, std::move(how));
    }
    // A failed send and a channel error are handled alike, so both are reduced to their mark.
    const auto failedMark = [&]() -> std::optional<int> {
        if (const auto* e = std::get_if<SendFailed>(&event)) {
            return e->mark;
        }
        if (const auto* e = std::get_if<ChannelErrored>(&event)) {
            return e->mark;
        }
        return std::nullopt;
    }();
    if (failedMark) {
        // A state without a live channel yields an empty optional, which equals no mark, so a late
        // failure is ignored there.
        if (liveMarkOf(state) != failedMark) {
            return ignore(state);
        }
        BackOff how;
        how.before = {StopHeartbeat{}, CloseChannel{*failedMark}};
        return backOff(state, now, random, std::move(how));
    }
    if (const auto* e = std::get_if<ChannelClosed>(&event)) {
        if (liveMarkOf(state) != e->mark) {
            return ignore(state);
        }
        BackOff how;
        how.before = {StopHeartbeat{}, CloseChannel{e->mark}};
        how.closeCode = e->code;
        const std::optional<Instant> lastImmediate = immediateAtOf(state);
        // Close code 1008 earns one retry without a wait. After one at 0 s, a second close at 30 s
        // takes the ladder and leaves 0 s as the reference; from 60 s on, an immediate retry is
        // possible again.
        if (e->code == 1008 && (!lastImmediate || now.since(*lastImmediate) >= kImmediateWindow)) {
            how.mode = WaitMode::immediately;
            how.immediateAt = now;
        }
        return backOff(state, now, random, std::move(how));
    }
    return std::nullopt;
}

}  // namespace

SyncStepResult syncStep(const SyncConnectionState& state, const SyncConnectionEvent& event, Instant now, double random)
{
    // Nothing leads out of Terminated, but a channel that becomes ready after the end still has to
    // be closed.
    if (std::holds_alternative<Terminated>(state)) {
        if (const auto* ready = std::get_if<ChannelReady>(&event)) {
            return {{CloseChannel{ready->mark}}, state};
        }
        return ignore(state);
    }
    // A handler that ignores its event still returns a result, which ends the chain; only an empty
    // optional passes the event on. Each event type belongs to one handler.
    if (auto result = onRequest(state, event)) {
        return std::move(*result);
    }
    if (auto result = onCredentials(state, event, now, random)) {
        return std::move(*result);
    }
    if (auto result = onOpening(state, event, now, random)) {
        return std::move(*result);
    }
    if (auto result = onChannel(state, event, now, random)) {
        return std::move(*result);
    }
    return ignore(state);
}

}  // namespace sorvantik
