/*
 * Drives the connectivity manager through connects, failures, pings and shutdown without a
 * network. The fixture hands it fakes for the token, the tickets, the channels, the timers and the
 * random number. A connect that needs a new channel fetches a ticket and opens a fake channel,
 * after which the test decides how the handshake ends, which frames arrive and when the channel
 * closes. Timers act only when fired, so each retry is a step the test takes itself. Statuses and
 * sync signals are collected from the start for comparison.
 */
#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/connectivity/sync_connectivity_manager.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

// A channel whose handshake, frames and end the test decides.
class FakeSyncChannel final : public SyncChannel
{
public:
    // The callback is only stored here, so the manager has to register it before finish() runs;
    // calling an empty std::function throws.
    void onHandshake(std::function<void(Handshake)> done) override { m_done = std::move(done); }
    Stream<SyncChannelMessage> messages() const override { return m_frames.stream(); }
    std::optional<int> closeCode() const override { return code; }
    void send(const QString& text) override
    {
        // The throw comes before the append, so a refused text does not show up in sent.
        if (refuseSend) {
            throw AppError(QStringLiteral("Kanal geschlossen"));
        }
        sent.append(text);
    }
    // Closing is only recorded. It does not end the message stream; a test that wants that calls
    // end().
    void close() override { closed = true; }

    // The callback stays stored after close(), so a test can let a handshake finish late on a
    // channel that was given up.
    void finish(Handshake handshake) { m_done(handshake); }
    void deliver(const SyncChannelMessage& message) { m_frames.add(message); }
    void end(std::optional<int> closeCode)
    {
        // The code is set before the stream closes, so a listener that asks for closeCode() when
        // the stream ends finds it.
        code = closeCode;
        m_frames.close();
    }

    QStringList sent;
    bool closed = false;
    bool refuseSend = false;
    std::optional<int> code;

private:
    std::function<void(Handshake)> m_done;
    StreamController<SyncChannelMessage> m_frames;
};

// A timer the test fires.
class FakeSyncTimer final : public SyncTimer
{
public:
    // A second start replaces the earlier action and interval, so one timer has at most one action
    // pending.
    void start(std::chrono::milliseconds interval, bool repeat, std::function<void()> action) override
    {
        this->interval = interval;
        repeating = repeat;
        tick = std::move(action);
        ++starts;
    }
    // An empty action is what marks the timer as stopped. The interval is kept, so a test can
    // still read the last one.
    void stop() override { tick = nullptr; }
    bool running() const { return static_cast<bool>(tick); }
    void fire()
    {
        // The action is copied because it may start or stop this same timer and so replace tick
        // while it runs. A one-shot timer is cleared before the call, not after, or a restart made
        // inside the action would be wiped out. The timer must be running, since calling an empty
        // action throws.
        auto action = tick;
        if (!repeating) {
            tick = nullptr;
        }
        action();
    }

    // The value -1 ms shows that the timer was not started yet, which keeps it apart from a real
    // wait of 0 ms.
    std::chrono::milliseconds interval{-1};
    bool repeating = false;
    int starts = 0;
    std::function<void()> tick;
};

// The manager with fakes for all it is given: answers from a queue, channels kept for the test.
class SyncConnectivityManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SyncConnectivityParts parts;
        // The flags are read at each call, so a test can change them after SetUp.
        parts.tokenStored = [this]() -> QCoro::Task<bool> { return tokenReply(tokenStored, slowAnswers); };
        parts.fetchTicket = [this]() -> QCoro::Task<SyncTicketAnswer> {
            // Each call is counted, also when a queued answer replaces the default ticket. If the
            // first answer is a queued failure, the next default ticket is therefore t2.
            ++ticketCalls;
            SyncTicketAnswer answer = SyncTicket{QStringLiteral("t%1").arg(ticketCalls)};
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return ticketReply(answer, slowAnswers);
        };
        parts.openChannel = [this](const QString& ticket) -> std::shared_ptr<SyncChannel> {
            // Only tickets that were used to open a channel land here, so the list can be shorter
            // than ticketCalls.
            tickets.append(ticket);
            // The fixture shares ownership, so a test can still inspect a channel after the
            // manager has let go of it.
            channels.push_back(std::make_shared<FakeSyncChannel>());
            return channels.back();
        };
        parts.clock = clock;
        // A fixed random number makes the jittered waits the same on each run.
        parts.random = [] { return 0.5; };
        parts.timers = [this] {
            auto timer = std::make_unique<FakeSyncTimer>();
            // The manager receives ownership and the list only borrows the pointer, so an entry
            // must not be used once its timer is destroyed.
            timers.push_back(timer.get());
            return timer;
        };
        manager = std::make_shared<SyncConnectivityManager>(std::move(parts));
        // Listening starts before a test can connect, so seen holds the statuses from the first
        // one on.
        statuses = manager->status().listen([this](SyncConnectionStatus s) { seen.append(s); });
        signals = manager->syncEvents().listen([this](std::monostate) { ++syncSignals; });
    }
    // A connect's caller resumes on the event loop: the answers the manager's end gave are
    // delivered here, so no waiting caller outlives its test.
    void TearDown() override
    {
        // The listeners write into fixture fields, so they are cancelled before the manager is
        // torn down.
        statuses.cancel();
        signals.cancel();
        manager.reset();
        QCoreApplication::sendPostedEvents();
    }

    // Slow answers come after a turn of the event loop, as the keychain's and the server's do.
    static QCoro::Task<bool> tokenReply(bool stored, bool slow)
    {
        if (slow) {
            co_await QCoro::sleepFor(1ms);
        }
        co_return stored;
    }
    // The parameters are taken by value and live in the coroutine's frame, so they outlast the
    // lambda that returned the task, even when the answer is slow.
    static QCoro::Task<SyncTicketAnswer> ticketReply(SyncTicketAnswer answer, bool slow)
    {
        if (slow) {
            co_await QCoro::sleepFor(1ms);
        }
        co_return answer;
    }

    // The index follows the order in which the manager asks for its timers, retry first and
    // heartbeat second. Swapping that order in the manager would swap the two here.
    FakeSyncTimer& retryTimer() { return *timers.at(0); }
    FakeSyncTimer& heartbeat() { return *timers.at(1); }

    // A connect whose completion the test can see.
    std::shared_ptr<bool> connect(std::optional<QString> token = QStringLiteral("tok"))
    {
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and gets the task and the flag as parameters. A capture
        // would dangle, because the closure is gone when this method returns while the coroutine
        // may still be waiting.
        auto watch = [](QCoro::Task<void> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await std::move(task);
            *flag = true;
        };
        // The task object is dropped on return, but a QCoro coroutine runs on without it; its
        // completion is seen through the shared flag.
        auto watching = watch(manager->connect(token), done);
        Q_UNUSED(watching);
        return done;
    }
    static bool settles(const std::shared_ptr<bool>& done)
    {
        return test::waitUntil([&] { return *done; }, 1000);
    }
    static void spin()
    {
        // The condition does not come true, so the event loop turns until the limit is reached and
        // pending work gets its chance.
        test::waitUntil([] { return false; }, 20);
    }

    // Connected on the latest channel.
    FakeSyncChannel& connected()
    {
        // The next line needs the new channel at once. That holds while slowAnswers is off,
        // because the token and ticket replies then finish without waiting.
        const auto done = connect();
        channels.back()->finish(SyncChannel::Handshake::ready);
        EXPECT_TRUE(settles(done));
        return *channels.back();
    }

    test::LogCapture capture;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2026, 3, 2));
    bool tokenStored = true;
    bool slowAnswers = false;
    int ticketCalls = 0;
    std::deque<SyncTicketAnswer> answers;
    QStringList tickets;
    std::vector<std::shared_ptr<FakeSyncChannel>> channels;
    std::vector<FakeSyncTimer*> timers;
    std::shared_ptr<SyncConnectivityManager> manager;
    QList<SyncConnectionStatus> seen;
    int syncSignals = 0;
    Subscription statuses;
    Subscription signals;
};

TEST_F(SyncConnectivityManagerTest, TwoConnectsCompleteTogetherWhateverTheAttemptEndsIn)
{
    using H = SyncChannel::Handshake;
    for (const H ending : {H::ready, H::failed, H::timedOut}) {
        // Clears what the previous round left behind; after the ready round a live channel would
        // otherwise take the next connect without a handshake.
        manager->disconnect();
        const auto first = connect();
        const auto second = connect();
        spin();
        // Neither caller may finish while the shared handshake is pending.
        EXPECT_FALSE(*first || *second);
        channels.back()->finish(ending);
        EXPECT_TRUE(settles(first));
        EXPECT_TRUE(settles(second));
    }

    // Rejected, and without a token.
    manager->disconnect();
    // With slow answers the second connect arrives while the first one's ticket request is still
    // under way.
    slowAnswers = true;
    // Only one refusal is queued, so a second request would get a normal ticket and open a
    // channel.
    answers.push_back(SyncTicketRefused{});
    const auto refusedA = connect();
    const auto refusedB = connect();
    EXPECT_TRUE(settles(refusedA) && settles(refusedB));
    EXPECT_TRUE(std::holds_alternative<syncws::Rejected>(manager->state()));
    tokenStored = false;
    const auto noTokenA = connect(std::nullopt);
    const auto noTokenB = connect(std::nullopt);
    EXPECT_TRUE(settles(noTokenA) && settles(noTokenB));
    EXPECT_TRUE(std::holds_alternative<syncws::Disconnected>(manager->state()));
    // Three handshake rounds with two connects each used three tickets, one per pair. The refused
    // and the tokenless pair opened no channel.
    EXPECT_EQ(tickets, QStringList({"t1", "t2", "t3"}));
}

TEST_F(SyncConnectivityManagerTest, ConnectOnALiveChannelSendsOnePingAndConnectAfterDisposeQueuesNothing)
{
    FakeSyncChannel& channel = connected();
    EXPECT_EQ(seen, (QList<SyncConnectionStatus>{SyncConnectionStatus::connecting, SyncConnectionStatus::connected}));
    EXPECT_TRUE(heartbeat().running());
    EXPECT_EQ(heartbeat().interval, 10s);
    EXPECT_TRUE(heartbeat().repeating);

    // This connect completes without a new handshake; the channel is merely probed with a PING.
    EXPECT_TRUE(settles(connect()));
    EXPECT_EQ(channel.sent, QStringList({"PING"}));

    // A PING that cannot be sent ends the channel like an error.
    channel.refuseSend = true;
    heartbeat().fire();
    EXPECT_TRUE(channel.closed);
    EXPECT_TRUE(std::holds_alternative<syncws::Waiting>(manager->state()));
    EXPECT_FALSE(heartbeat().running());

    // The failed PING left a retry pending, which dispose has to stop. A later connect still
    // completes for its caller but asks for no ticket.
    manager->dispose();
    EXPECT_TRUE(std::holds_alternative<syncws::Terminated>(manager->state()));
    EXPECT_FALSE(retryTimer().running());
    const int ticketsBefore = ticketCalls;
    EXPECT_TRUE(settles(connect()));
    EXPECT_EQ(ticketCalls, ticketsBefore);
    // Both streams are closed; nothing more is published.
    const auto late = manager->status().listen([](SyncConnectionStatus) { ADD_FAILURE() << "published"; });
}

TEST_F(SyncConnectivityManagerTest, ARetryTimeInThePastStartsAZeroTimer)
{
    FakeSyncChannel& channel = connected();
    // 1008 reconnects at once; the clock has moved on when the effect runs.
    channel.end(1008);
    EXPECT_TRUE(test::LogCapture::lines().contains(QStringLiteral("D [sync] Reconnect sofort (Kick-Verifikation)…")));
    // The retry time already lies in the past, so the remaining wait would be negative; it is
    // raised to zero.
    EXPECT_EQ(retryTimer().interval, 0ms);
    EXPECT_TRUE(channel.closed);
    retryTimer().fire();
    // One ticket for the first connect and one for the reconnect, and both led to a channel.
    EXPECT_EQ(ticketCalls, 2);
    EXPECT_EQ(tickets.size(), 2);
}

TEST_F(SyncConnectivityManagerTest, AJsonObjectSignalsOnceAndABinaryFrameWarnsAndKeepsTheChannel)
{
    FakeSyncChannel& channel = connected();
    // Drops the lines logged while connecting, so the exact comparison below sees only what the
    // frame caused.
    test::LogCapture::lines().clear();
    channel.deliver(QStringLiteral("{\"type\":\"sync\"}"));
    EXPECT_EQ(syncSignals, 1);
    EXPECT_EQ(test::LogCapture::lines(), QList<QString>({"D [sync] Sync-Signal vom Server empfangen."}));

    test::LogCapture::lines().clear();
    channel.deliver(QByteArray("{}"));
    // The count stays at 1: the bytes hold a JSON object too, but a frame that is not text gives
    // no signal.
    EXPECT_EQ(syncSignals, 1);
    EXPECT_EQ(test::LogCapture::lines(),
              QList<QString>({"W [sync] Sync-Verbindung: frameUnreadable (Versuch 0, notText)"}));
    EXPECT_FALSE(channel.closed);
    EXPECT_TRUE(std::holds_alternative<syncws::Connected>(manager->state()));
}

TEST_F(SyncConnectivityManagerTest, ATicket429With120SecondsDelaysTheNextAttemptBy120Seconds)
{
    answers.push_back(SyncTicketFailed{120s});
    // The caller is released when the attempt fails and does not wait for the retry.
    EXPECT_TRUE(settles(connect()));
    EXPECT_EQ(retryTimer().interval, 120s);
    EXPECT_TRUE(test::LogCapture::lines().contains(QStringLiteral("D [sync] Reconnect in 120 Sekunden…")));
    // The first failure is reported as a condition with the channel's context.
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    const QVariantMap context{{QStringLiteral("state"), QStringLiteral("waiting")},
                              {QStringLiteral("event"), QStringLiteral("outageBegan")},
                              {QStringLiteral("attempt"), 1}};
    EXPECT_EQ(capture.reporter->reports[0].diagnostic, (Diagnostic{QStringLiteral("sync_ws"), context}));

    // Firing the fake timer does not move the clock, so the 120 seconds have to pass by hand
    // first.
    clock->set(clock->now().plus(120s));
    retryTimer().fire();
    EXPECT_EQ(ticketCalls, 2);
    // The first request took the queued failure and opened no channel, so the second one's t2 is
    // the only ticket used.
    EXPECT_EQ(tickets, QStringList({"t2"}));
}

TEST_F(SyncConnectivityManagerTest, TheStatusTurnsDisconnectedAtTheFourthFailureInARow)
{
    connect();
    // Firing the retry opens the channel that the next pass fails, so back() is a new one each
    // time.
    for (int failure = 1; failure <= 4; ++failure) {
        channels.back()->finish(SyncChannel::Handshake::failed);
        retryTimer().fire();
    }
    using S = SyncConnectionStatus;
    // Failures one to three stay within the first connecting and publish nothing new. The fourth
    // gives disconnected, and the retry fired after it gives connecting again.
    EXPECT_EQ(seen, (QList<S>{S::connecting, S::disconnected, S::connecting}));
    channels.back()->finish(SyncChannel::Handshake::ready);
    EXPECT_EQ(seen.last(), S::connected);
}

TEST_F(SyncConnectivityManagerTest, AnAbandonedHandshakeLeavesNoSocketOpen)
{
    connect();
    // The reference stays valid when more channels are added, because the vector holds shared
    // pointers and only those move.
    FakeSyncChannel& abandoned = *channels.back();
    manager->disconnect();
    connect();
    // The earlier socket went when the new one opened; its late ready touches nothing.
    EXPECT_TRUE(abandoned.closed);
    abandoned.finish(SyncChannel::Handshake::ready);
    EXPECT_FALSE(channels.back()->closed);
    channels.back()->finish(SyncChannel::Handshake::ready);
    EXPECT_TRUE(std::holds_alternative<syncws::Connected>(manager->state()));

    // A handshake still running at dispose is closed with the session.
    manager->disconnect();
    connect();
    manager->dispose();
    EXPECT_TRUE(channels.back()->closed);
}

}  // namespace
