/*
 * Runs syncStep, the transition function of the sync connection, one event at a time and checks
 * the effects it asks for and the state it returns. Time and randomness are passed in, so delays
 * come out as exact numbers and no timer or socket is needed. Effects are turned into short texts
 * and compared in order. Attempts are told apart by a mark, and events with an older mark must not
 * disturb the current attempt. Longer scenarios feed the state of one step into the next. The last
 * test checks readSyncFrame, which sorts incoming messages into frames.
 */
#include "packages/sync/outbox/retry_ladder.h"
#include "packages/sync/connectivity/sync_step.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace sorvantik;
using namespace sorvantik::syncws;
using namespace std::chrono_literals;

namespace {

const Instant kT = Instant::utc(2026, 3, 2);

Instant at(Instant::Duration offset)
{
    return kT.plus(offset);
}

// The count is in microseconds: 500000 gives "0.5s". The g format drops trailing zeros, so 45
// seconds reads "45s".
QString seconds(Instant::Duration d)
{
    return QString::number(double(d.count()) / 1e6, 'g', 10) + u's';
}

// Effects as short texts; times relative to the step's `now`.
QString describe(const SyncEffect& effect, Instant now)
{
    // The last branch takes any effect not named above it, so a new effect type without its own
    // branch would also print as Emit.
    return std::visit(
        [now](const auto& e) -> QString {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, FetchToken>) {
                return QStringLiteral("FetchToken(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, FetchTicket>) {
                return QStringLiteral("FetchTicket(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, OpenChannel>) {
                return QStringLiteral("OpenChannel(%1,%2)").arg(e.mark).arg(e.ticket);
            } else if constexpr (std::is_same_v<E, ListenToChannel>) {
                return QStringLiteral("Listen(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, CloseChannel>) {
                return QStringLiteral("Close(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, SendPing>) {
                return QStringLiteral("Ping(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, StartHeartbeat>) {
                return QStringLiteral("StartHeartbeat(%1)").arg(e.mark);
            } else if constexpr (std::is_same_v<E, StopHeartbeat>) {
                return QStringLiteral("StopHeartbeat");
            } else if constexpr (std::is_same_v<E, ScheduleRetry>) {
                return QStringLiteral("Retry(+") + seconds(e.at.since(now)) + u')';
            } else if constexpr (std::is_same_v<E, CancelRetry>) {
                return QStringLiteral("CancelRetry");
            } else if constexpr (std::is_same_v<E, RecordDiagnostics>) {
                // Uses the program's own message text, so the expectations below also fix its
                // wording.
                return QStringLiteral("Record: ") + syncDiagnosticMessage(e.diagnostic);
            } else if constexpr (std::is_same_v<E, CompleteRequest>) {
                return QStringLiteral("Complete");
            } else {
                return QStringLiteral("Emit");
            }
        },
        effect);
}

struct Step
{
    QStringList effects;
    SyncConnectionState state;
};

// With random at 0.5 the ladder gives 0.5, 0.8, 1.28 and 2.048 seconds for attempts 1 to 4, each
// 1.6 times the one before; the expected Retry texts rest on this default.
Step step(const SyncConnectionState& state, const SyncConnectionEvent& event, Instant now, double random = 0.5)
{
    SyncStepResult result = syncStep(state, event, now, random);
    QStringList effects;
    for (const SyncEffect& effect : result.effects) {
        effects.append(describe(effect, now));
    }
    return {effects, result.state};
}

// Fields not set here keep their defaults: no reply is awaited and no earlier immediate reconnect
// is remembered.
Connected connectedSince(Instant since, int mark = 3, int attempt = 0)
{
    Connected connected;
    connected.mark = mark;
    connected.connectedAt = since;
    connected.attempt = attempt;
    return connected;
}

}  // namespace

TEST(SyncStep, AFirstConnectFetchesTheTicketWithATokenAndTheTokenWithout)
{
    const Step withToken = step(Disconnected{}, ConnectRequested{true}, kT);
    EXPECT_EQ(withToken.effects, QStringList({"CancelRetry", "FetchTicket(1)"}));
    EXPECT_EQ(withToken.state, SyncConnectionState(Connecting{1, std::nullopt, 0, std::nullopt}));

    const Step without = step(Disconnected{}, ConnectRequested{false}, kT);
    EXPECT_EQ(without.effects, QStringList({"CancelRetry", "FetchToken(1)"}));

    // The token, the ticket and the handshake of the own attempt lead to a live channel.
    const SyncConnectionState connecting = without.state;
    // These steps all start from the same connecting state and do not build on each other, so
    // ChannelReady is accepted there without a ticket event before it.
    EXPECT_EQ(step(connecting, TokenArrived{1}, kT).effects, QStringList({"FetchTicket(1)"}));
    EXPECT_EQ(step(connecting, TicketArrived{1, QStringLiteral("t1")}, kT).effects, QStringList({"OpenChannel(1,t1)"}));
    const Step ready = step(connecting, ChannelReady{1}, kT);
    EXPECT_EQ(ready.effects, QStringList({"Listen(1)", "StartHeartbeat(1)", "Complete"}));
    EXPECT_EQ(ready.state, SyncConnectionState(connectedSince(kT, 1)));

    // Without a token the attempt ends quietly: no diagnostic, no retry, and the mark is kept so
    // that the next attempt gets a new one.
    const Step noToken = step(connecting, NoToken{1}, kT);
    EXPECT_EQ(noToken.effects, QStringList({"Complete"}));
    EXPECT_EQ(noToken.state, SyncConnectionState(Disconnected{1, std::nullopt}));

    // A rejected ticket is recorded but, unlike a failed ticket fetch, schedules no retry.
    const Step refused = step(connecting, TicketRejected{1}, kT);
    EXPECT_EQ(refused.effects, QStringList({"Record: Sync-Verbindung: sessionRejected (Versuch 0)", "Complete"}));
    EXPECT_EQ(refused.state, SyncConnectionState(Rejected{1, std::nullopt}));
    // Rejected tries again only when asked, from the start of the ladder.
    EXPECT_EQ(step(refused.state, RetryDue{}, kT).effects, QStringList());
    EXPECT_EQ(step(refused.state, ConnectRequested{true}, kT).state,
              SyncConnectionState(Connecting{2, std::nullopt, 0, std::nullopt}));
}

TEST(SyncStep, EventsOfAnAbandonedAttemptAreIgnoredAndItsReadyChannelClosed)
{
    // Mark 2 is current and the marked events below carry 1. ConnectRequested has no mark; it is
    // ignored because an attempt is already running, and not even Complete is emitted for it.
    const SyncConnectionState connecting = Connecting{2, std::nullopt, 0, std::nullopt};
    for (const SyncConnectionEvent& stale :
         {SyncConnectionEvent(TicketArrived{1, QStringLiteral("alt")}), SyncConnectionEvent(TokenArrived{1}),
          SyncConnectionEvent(NoToken{1}), SyncConnectionEvent(TicketRejected{1}),
          SyncConnectionEvent(TicketFetchFailed{1, std::nullopt}), SyncConnectionEvent(HandshakeFailed{1}),
          SyncConnectionEvent(HandshakeTimedOut{1}), SyncConnectionEvent(ChannelClosed{1, 1000}),
          SyncConnectionEvent(ConnectRequested{true})}) {
        const Step ignored = step(connecting, stale, kT);
        EXPECT_TRUE(ignored.effects.isEmpty()) << ignored.effects.join(u',').toStdString();
        EXPECT_EQ(ignored.state, connecting);
    }
    // A channel that becomes ready too late is open but belongs to no current attempt, so without
    // this Close it would stay open.
    const Step late = step(connecting, ChannelReady{1}, kT);
    EXPECT_EQ(late.effects, QStringList({"Close(1)"}));
    EXPECT_EQ(late.state, connecting);

    // A live channel of mark 3 ignores frames, heartbeats and failures of mark 2.
    const SyncConnectionState live = connectedSince(kT, 3);
    EXPECT_TRUE(step(live, FrameReceived{2, SignalFrame{}}, kT).effects.isEmpty());
    EXPECT_TRUE(step(live, ChannelErrored{2}, kT).effects.isEmpty());
    EXPECT_TRUE(step(live, SendFailed{2}, kT).effects.isEmpty());
    EXPECT_EQ(step(live, HeartbeatDue{2}, kT).effects, QStringList({"StopHeartbeat"}));
}

TEST(SyncStep, CloseCodesDecideBetweenANormalEndAnOutageAndAnImmediateReconnect)
{
    struct Case
    {
        const char* name;
        Connected from;
        Instant now;
        std::optional<int> code;
        QStringList effects;
        // The fields of Waiting are the mark, the time of the last immediate reconnect, the
        // attempt count and the time since which an outage is still unreported.
        Waiting next;
    };
    const Connected fiveMinutes = connectedSince(kT);
    // This connection came up after two failed attempts, so a quick drop makes the count 3 and the
    // delay 1.28 s; no new outageBegan is recorded.
    const Connected retried = connectedSince(kT, 3, 2);
    // A normal end is not recorded, but its time is kept as unreportedSince so that a lasting
    // outage can be reported later; a recorded outage leaves that field empty. 1008 is recorded
    // too, retries after 0 s and keeps its own time as immediateAt.
    const Case cases[] = {
        {"1000 after 5 minutes: a normal end, unreported",
         fiveMinutes,
         at(5min),
         1000,
         {"StopHeartbeat", "Close(3)", "Retry(+0.5s)", "Complete"},
         {3, std::nullopt, 1, at(5min)}},
        {"1001 likewise",
         fiveMinutes,
         at(5min),
         1001,
         {"StopHeartbeat", "Close(3)", "Retry(+0.5s)", "Complete"},
         {3, std::nullopt, 1, at(5min)}},
        {"1012 likewise",
         fiveMinutes,
         at(5min),
         1012,
         {"StopHeartbeat", "Close(3)", "Retry(+0.5s)", "Complete"},
         {3, std::nullopt, 1, at(5min)}},
        {"1006: an outage with its code",
         fiveMinutes,
         at(5min),
         1006,
         {"StopHeartbeat", "Close(3)", "Record: Sync-Verbindung: outageBegan (Versuch 1, code=1006)", "Retry(+0.5s)",
          "Complete"},
         {3, std::nullopt, 1, std::nullopt}},
        {"no close frame: an outage without code",
         fiveMinutes,
         at(5min),
         std::nullopt,
         {"StopHeartbeat", "Close(3)", "Record: Sync-Verbindung: outageBegan (Versuch 1)", "Retry(+0.5s)", "Complete"},
         {3, std::nullopt, 1, std::nullopt}},
        {"a drop 30 s after ready continues the streak",
         retried,
         at(30s),
         1006,
         {"StopHeartbeat", "Close(3)", "Retry(+1.28s)", "Complete"},
         {3, std::nullopt, 3, std::nullopt}},
        {"1008: at once, remembered",
         fiveMinutes,
         at(5min),
         1008,
         {"StopHeartbeat", "Close(3)", "Record: Sync-Verbindung: outageBegan (Versuch 1, code=1008)", "Retry(+0s)",
          "Complete"},
         {3, at(5min), 1, std::nullopt}},
    };
    for (const Case& c : cases) {
        const Step result = step(c.from, ChannelClosed{3, c.code}, c.now);
        EXPECT_EQ(result.effects, c.effects) << c.name << ": " << result.effects.join(u" | ").toStdString();
        EXPECT_EQ(result.state, SyncConnectionState(c.next)) << c.name;
    }
}

TEST(SyncStep, ASecond1008WithinAMinuteFollowsTheLadder)
{
    // The first 1008 at T is immediate; the channel is back a second later.
    Step first = step(connectedSince(at(-10min)), ChannelClosed{3, 1008}, kT);
    ASSERT_EQ(std::get<Waiting>(first.state).immediateAt, kT);
    Step again = step(first.state, RetryDue{}, at(0s));
    again = step(again.state, ChannelReady{4}, at(1s));

    // 59 s after the immediate reconnect at kT the minute is not over, so attempt 2 waits 0.8 s
    // and immediateAt stays kT.
    const Step within = step(again.state, ChannelClosed{4, 1008}, at(59s));
    EXPECT_EQ(within.effects, QStringList({"StopHeartbeat", "Close(4)", "Retry(+0.8s)", "Complete"}));
    EXPECT_EQ(std::get<Waiting>(within.state).immediateAt, kT);
    EXPECT_EQ(std::get<Waiting>(within.state).attempt, 2);

    // At exactly 60 s another immediate reconnect is allowed. The minute runs from kT and not from
    // the channel's return at 1 s, which is just 59 s ago.
    const Step minuteLater = step(again.state, ChannelClosed{4, 1008}, at(60s));
    EXPECT_EQ(minuteLater.effects.at(2), QStringLiteral("Retry(+0s)"));
    EXPECT_EQ(std::get<Waiting>(minuteLater.state).immediateAt, at(60s));
}

TEST(SyncStep, AnOutageAfterANormalEndIsReportedOnceWhenItLastsTwoMinutes)
{
    // The normal end sets unreportedSince to kT and counts as attempt 1; the following retries
    // carry both on.
    const Step ended = step(connectedSince(at(-10min)), ChannelClosed{3, 1000}, kT);
    const Step retry1 = step(ended.state, RetryDue{}, at(1s));
    EXPECT_EQ(std::get<Connecting>(retry1.state).unreportedSince, kT);

    // 119 s since kT is below two minutes, so this failure stays unrecorded.
    const Step early = step(retry1.state, HandshakeFailed{4}, at(119s));
    EXPECT_EQ(early.effects, QStringList({"Close(4)", "Retry(+0.8s)", "Complete"}));
    EXPECT_EQ(std::get<Waiting>(early.state).unreportedSince, kT);

    const Step retry2 = step(early.state, RetryDue{}, at(120s));
    // 120 s reaches the limit: the outage is recorded now and unreportedSince is cleared, which
    // keeps later failures from recording it again.
    const Step persisted = step(retry2.state, HandshakeFailed{5}, at(120s));
    EXPECT_EQ(persisted.effects, QStringList({"Close(5)", "Record: Sync-Verbindung: outagePersisted (Versuch 3)",
                                              "Retry(+1.28s)", "Complete"}));
    EXPECT_EQ(std::get<Waiting>(persisted.state).unreportedSince, std::nullopt);

    // Even at 200 s no second report follows; attempt 4 just waits 2.048 s.
    const Step retry3 = step(persisted.state, RetryDue{}, at(200s));
    EXPECT_EQ(step(retry3.state, HandshakeTimedOut{6}, at(200s)).effects,
              QStringList({"Close(6)", "Retry(+2.048s)", "Complete"}));

    // The channel back: the end of the outage is a debug line.
    EXPECT_EQ(step(retry3.state, ChannelReady{6}, at(200s)).effects,
              QStringList(
                  {"Record: Sync-Verbindung: outageEnded (Versuch 3)", "Listen(6)", "StartHeartbeat(6)", "Complete"}));
}

TEST(SyncStep, TheHeartbeatPingsUntilTheReplyDeadline)
{
    SyncConnectionState state = connectedSince(kT);
    // The first unanswered PING sets awaitingReplySince and the one at 10 s leaves it alone, so
    // the deadline counts from the oldest.
    const Step zero = step(state, HeartbeatDue{3}, at(0s));
    EXPECT_EQ(zero.effects, QStringList({"Ping(3)"}));
    EXPECT_EQ(std::get<Connected>(zero.state).awaitingReplySince, at(0s));
    const Step ten = step(zero.state, HeartbeatDue{3}, at(10s));
    EXPECT_EQ(ten.effects, QStringList({"Ping(3)"}));
    EXPECT_EQ(std::get<Connected>(ten.state).awaitingReplySince, at(0s));

    // Any frame answers: the deadline starts again with the next unanswered PING.
    const Step answered = step(ten.state, FrameReceived{3, HeartbeatReply{}}, at(11s));
    EXPECT_TRUE(answered.effects.isEmpty());
    EXPECT_EQ(std::get<Connected>(answered.state).awaitingReplySince, std::nullopt);

    // 20 s after the oldest unanswered PING the reply counts as missed. The delay is random times
    // 30 s, so 0.5 gives 15 s, 0 gives 0 s and 1 gives 30 s, instead of the 0.5 s that attempt 1
    // gets on the ladder.
    for (const auto& [random, wait] : {std::pair{0.5, "+15s"}, std::pair{0.0, "+0s"}, std::pair{1.0, "+30s"}}) {
        const Step missed = step(ten.state, HeartbeatDue{3}, at(20s), random);
        EXPECT_EQ(missed.effects,
                  QStringList({"StopHeartbeat", "Close(3)", "Record: Sync-Verbindung: replyDeadlineMissed (Versuch 1)",
                               QStringLiteral("Retry(") + wait + u')', "Complete"}));
        EXPECT_EQ(missed.state, SyncConnectionState(Waiting{3, std::nullopt, 1, std::nullopt}));
    }
}

TEST(SyncStep, FramesSignalOrReportAndFailuresOfTheLiveChannelBackOff)
{
    const SyncConnectionState live = connectedSince(kT);
    EXPECT_EQ(step(live, FrameReceived{3, SignalFrame{}}, kT).effects, QStringList({"Emit"}));
    // An unreadable frame is recorded without closing the channel.
    EXPECT_EQ(step(live, FrameReceived{3, UnreadableFrame{UnreadableReason::notText}}, kT).effects,
              QStringList({"Record: Sync-Verbindung: frameUnreadable (Versuch 0, notText)"}));
    // With a live channel a connect request opens nothing new: it sends a ping on the existing
    // channel and completes at once.
    EXPECT_EQ(step(live, ConnectRequested{true}, kT).effects, QStringList({"Ping(3)", "Complete"}));
    for (const SyncConnectionEvent& failure :
         {SyncConnectionEvent(SendFailed{3}), SyncConnectionEvent(ChannelErrored{3})}) {
        EXPECT_EQ(step(live, failure, at(5min)).effects,
                  QStringList({"StopHeartbeat", "Close(3)", "Record: Sync-Verbindung: outageBegan (Versuch 1)",
                               "Retry(+0.5s)", "Complete"}));
    }
}

TEST(SyncStep, AServerWaitIsTheLowerBoundOfTheNextAttempt)
{
    const SyncConnectionState connecting = Connecting{1, std::nullopt, 0, std::nullopt};
    // The longer of server wait and ladder delay counts: 45 s beats 0.5 s, while the 100 ms below
    // does not. There is no Close, since a failed ticket fetch comes before OpenChannel.
    EXPECT_EQ(step(connecting, TicketFetchFailed{1, 45s}, kT).effects,
              QStringList({"Record: Sync-Verbindung: outageBegan (Versuch 1)", "Retry(+45s)", "Complete"}));
    EXPECT_EQ(step(connecting, TicketFetchFailed{1, 100ms}, kT).effects.at(1), QStringLiteral("Retry(+0.5s)"));
    EXPECT_EQ(step(connecting, TokenFetchFailed{1}, kT).effects.at(1), QStringLiteral("Retry(+0.5s)"));
}

TEST(SyncStep, DisposeTerminatesForGoodAndDisconnectLeavesTheMachineUsable)
{
    const Step disposed = step(connectedSince(kT), Disposed{}, kT);
    EXPECT_EQ(disposed.effects, QStringList({"CancelRetry", "StopHeartbeat", "Close(3)", "Complete"}));
    EXPECT_EQ(disposed.state, SyncConnectionState(Terminated{3, std::nullopt}));
    EXPECT_TRUE(step(disposed.state, Disposed{}, kT).effects.isEmpty());
    EXPECT_TRUE(step(disposed.state, ConnectRequested{true}, kT).effects.isEmpty());
    EXPECT_TRUE(step(disposed.state, RetryDue{}, kT).effects.isEmpty());
    // Even after disposal, a handshake that finishes late must have its channel closed.
    EXPECT_EQ(step(disposed.state, ChannelReady{4}, kT).effects, QStringList({"Close(4)"}));

    // Waiting has no channel, so there is no Close; the time of the immediate reconnect, kT, is
    // carried over.
    const Step waitingDisposed = step(Waiting{2, kT, 3, std::nullopt}, Disposed{}, kT);
    EXPECT_EQ(waitingDisposed.effects, QStringList({"CancelRetry", "StopHeartbeat", "Complete"}));
    EXPECT_EQ(waitingDisposed.state, SyncConnectionState(Terminated{2, kT}));

    // The effects equal those of Disposed; the difference is the resulting state, from which a
    // connect request starts a new attempt with mark 4.
    const Step disconnected = step(connectedSince(kT), DisconnectRequested{}, kT);
    EXPECT_EQ(disconnected.effects, QStringList({"CancelRetry", "StopHeartbeat", "Close(3)", "Complete"}));
    EXPECT_EQ(step(disconnected.state, ConnectRequested{false}, kT).effects,
              QStringList({"CancelRetry", "FetchToken(4)"}));
}

TEST(SyncStep, TheStatusShowsDisconnectedFromTheFourthFailureInARow)
{
    SyncConnectionState state = Disconnected{};
    EXPECT_EQ(connectionStatusOf(state), SyncConnectionStatus::disconnected);
    state = step(state, ConnectRequested{true}, kT).state;
    QList<SyncConnectionStatus> seen{connectionStatusOf(state)};
    // Each round adds two states, Waiting after the failure and Connecting after the retry, so the
    // start and five rounds give 11 entries.
    for (int failure = 1; failure <= 5; ++failure) {
        // The event must carry the current mark, since a fixed one would be stale from the second
        // round on.
        state = step(state, HandshakeFailed{markOf(state)}, kT).state;
        seen.append(connectionStatusOf(state));
        // RetryDue takes effect at kT although the retry was scheduled later: the step acts on the
        // event and does not compare the clock.
        state = step(state, RetryDue{}, kT).state;
        seen.append(connectionStatusOf(state));
    }
    using S = SyncConnectionStatus;
    // The first disconnected is at index 7, Waiting with attempt 4; the Connecting states show
    // connecting even with attempt 4 or 5.
    EXPECT_EQ(seen, (QList<S>{S::connecting, S::connecting, S::connecting, S::connecting, S::connecting, S::connecting,
                              S::connecting, S::disconnected, S::connecting, S::disconnected, S::connecting}));
    EXPECT_EQ(std::get<Connecting>(state).attempt, 5);
    EXPECT_EQ(connectionStatusOf(step(state, ChannelReady{markOf(state)}, kT).state), S::connected);
    EXPECT_EQ(connectionStatusOf(Rejected{}), S::disconnected);
    EXPECT_EQ(connectionStatusOf(Terminated{}), S::disconnected);
}

TEST(SyncFrame, ReadsPongSignalsAndTheThreeUnreadableKinds)
{
    struct Case
    {
        SyncChannelMessage message;
        SyncFrame expected;
    };
    // PONG must match exactly: in lower case it is invalid JSON, and in quotes it is a JSON string
    // but no object. Bytes are refused as notText even when they hold {}. An empty object already
    // counts as a signal.
    const Case cases[] = {
        {QStringLiteral("PONG"), HeartbeatReply{}},
        {QStringLiteral("{\"type\":\"sync\"}"), SignalFrame{}},
        {QStringLiteral(" \n{}"), SignalFrame{}},
        {QByteArray("{}"), UnreadableFrame{UnreadableReason::notText}},
        {QStringLiteral("pong"), UnreadableFrame{UnreadableReason::notJson}},
        {QStringLiteral("x"), UnreadableFrame{UnreadableReason::notJson}},
        {QStringLiteral("{\"a\":"), UnreadableFrame{UnreadableReason::notJson}},
        {QString(), UnreadableFrame{UnreadableReason::notJson}},
        {QStringLiteral("[]"), UnreadableFrame{UnreadableReason::notAnObject}},
        {QStringLiteral("\"PONG\""), UnreadableFrame{UnreadableReason::notAnObject}},
        {QStringLiteral("42"), UnreadableFrame{UnreadableReason::notAnObject}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readSyncFrame(c.message), c.expected) << c.message.index();
    }
    // Deep nesting is validated without recursion and without building a document.
    const QString deep = QString(100000, u'[') + QString(100000, u']');
    // The balanced brackets are valid JSON, so the expected reason is notAnObject; a reader that
    // gave up at some depth and called the text notJson would fail here.
    EXPECT_EQ(readSyncFrame(deep), SyncFrame(UnreadableFrame{UnreadableReason::notAnObject}));
}
