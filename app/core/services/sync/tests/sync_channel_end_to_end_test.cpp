/*
 * Runs the sync connection against a running account server: a ticket is fetched, the opener turns
 * it into a WebSocket, and SyncConnectivityManager keeps that channel alive. start() wires the
 * manager from the signed-in account, a clock and heartbeat stepped by hand and a chosen random
 * value; connect() then opens the channel. Tests make the server signal, close, mute or revoke
 * through its admin calls, and judge the outcome by the manager's state, the captured log and
 * reports, and the server's own count of connections. A last test, without a server, checks the
 * address the opener builds.
 */
#include "app/core/services/sync/sync_channel_opener.h"
#include "app/core/services/sync/sync_ticket_fetch.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/connectivity/sync_connectivity_manager.h"
#include "tests/support/account_client.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

// Used for the sign-in, for the opener and as the target of the admin calls. The three must agree,
// or the server would look for a different device than the one connected.
const QString kDevice = QStringLiteral("5d0c7a2e-1b3f-4e6a-9c8d-2f1e0a9b8c7d");

// The heartbeat as the test fires it; the retry timer stays real.
class SteppedHeartbeat final : public SyncTimer
{
public:
    // Interval and flag are ignored: the action is kept and runs when a test calls tick. Starting
    // again replaces it.
    void start(std::chrono::milliseconds, bool, std::function<void()> action) override { tick = std::move(action); }
    // Leaves tick empty, so a test can see that the heartbeat is stopped. Calling the empty
    // function would throw.
    void stop() override { tick = nullptr; }
    std::function<void()> tick;
};

// The real channel, ticket call and opener against the account server of the harness; the clock
// is stepped by the test, the heartbeat fired by it.
class SyncChannelEndToEndTest : public ::testing::Test
{
public:
    // One server serves the whole suite. It has to exist before the first fixture object, because
    // the member account is built from server().
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        // The server outlives the single test, so its state is reset first; account and sign-in
        // have to come after that.
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        accountId = account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        account.signIn(test::kTeacherEmail, test::kTeacherPassword, kDevice);
    }
    void TearDown() override
    {
        // manager is null until start() has run. Disposing it here ends its work while the
        // fixture, which its callbacks reach through this, still exists.
        if (manager) {
            manager->dispose();
        }
    }

    static test::AccountServer& server() { return *s_server; }

    // An empty base means the account server. A different base redirects the socket alone: the
    // ticket is still fetched through the account's client.
    void start(SyncChannelOpener::Connect connect = SyncChannelOpener::socketChannel,
               std::chrono::milliseconds limit = SyncChannelOpener::kHandshakeLimit, QUrl base = QUrl())
    {
        const auto api = std::make_shared<SyncApi>(account.client);
        const auto opener = std::make_shared<SyncChannelOpener>(kDevice, base.isEmpty() ? server().baseUrl() : base,
                                                                std::move(connect), limit);
        const auto storage = account.storage;
        SyncConnectivityParts parts;
        parts.tokenStored = [storage] { return stored(storage); };
        parts.fetchTicket = [api] { return fetchSyncTicket(api); };
        parts.openChannel = [opener](const QString& ticket) { return opener->open(ticket); };
        parts.clock = clock;
        parts.random = [this] { return random; };
        parts.timers = [this]() -> std::unique_ptr<SyncTimer> {
            // The manager asks for its retry timer first and its heartbeat second, so the second
            // timer is the stepped one. This depends on that order, and on start() being called
            // once per test: a second call would get timers 3 and 4, both real.
            if (++timersMade == 2) {
                auto stepped = std::make_unique<SteppedHeartbeat>();
                // The manager owns the timer; this pointer is valid only as long as it keeps it.
                heartbeat = stepped.get();
                return stepped;
            }
            return std::make_unique<QtSyncTimer>();
        };
        manager = std::make_shared<SyncConnectivityManager>(std::move(parts));
        events = manager->syncEvents().listen([this](std::monostate) { ++signals; });
    }
    // A coroutine with the storage as a parameter: parameters are copied into its frame, so the
    // storage stays alive across the co_await whatever happens to the lambda that called it.
    static QCoro::Task<bool> stored(std::shared_ptr<SecureStorageService> storage)
    {
        auto reading = storage->getAuthToken();
        const auto token = co_await std::move(reading);
        co_return token.has_value();
    }

    void connect() { test::waitFor(manager->connect(QStringLiteral("token"))); }
    std::size_t connections() const
    {
        return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size();
    }
    // Connected alone is not enough after a close, because the old channel still reads as
    // connected until the client notices its end. The mark grows with a new connection, so a
    // higher one proves that this is a later channel.
    bool liveWithMarkAbove(int mark) const
    {
        return std::holds_alternative<syncws::Connected>(manager->state()) && markOf(manager->state()) > mark;
    }
    // Waits for a new live channel after the server ended the current one.
    bool reconnected(int mark) const
    {
        // The server's count is part of the condition, so an old socket left open beside the new
        // one would fail it.
        return test::waitUntil([&] { return liveWithMarkAbove(mark) && connections() == 1; }, 5000);
    }
    QStringList linesWith(const QString& part) const
    {
        QStringList found;
        for (const QString& line : test::LogCapture::lines()) {
            if (line.contains(part)) {
                found.append(line);
            }
        }
        return found;
    }
    // Flattens the sync_ws reports into short texts: an event with a code becomes "outageBegan
    // 1008", one without stays "sessionRejected". Other reports are skipped.
    QStringList reportedConnectionEvents() const
    {
        QStringList found;
        for (const auto& report : capture.reporter->reports) {
            if (report.diagnostic && report.diagnostic->name == QStringLiteral("sync_ws")) {
                const QVariantMap& values = report.diagnostic->values;
                found.append(values.value(QStringLiteral("event")).toString()
                             + (values.contains(QStringLiteral("code"))
                                    ? u' ' + values.value(QStringLiteral("code")).toString()
                                    : QString()));
            }
        }
        return found;
    }
    void closeFromServer(const Json& how)
    {
        // Copied because the target is added: {"code": 1008} goes out with the device id beside
        // it.
        Json body = how;
        body["target"] = kDevice.toStdString();
        server().adminOk("POST", QStringLiteral("/admin/ws/close"), body);
    }

    test::LogCapture capture;
    test::AccountClient account{server()};
    QString accountId;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2026, 3, 2));
    // Read through this on each draw, so a test can change it even after start().
    double random = 0.0;
    int timersMade = 0;
    SteppedHeartbeat* heartbeat = nullptr;
    std::shared_ptr<SyncConnectivityManager> manager;
    int signals = 0;
    Subscription events;

private:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

TEST_F(SyncChannelEndToEndTest, ATicketOpensALiveChannelThatSignalsAndSurvivesUnreadableFrames)
{
    start();
    connect();
    ASSERT_TRUE(std::holds_alternative<syncws::Connected>(manager->state()));
    EXPECT_EQ(connections(), 1u);

    server().adminOk("POST", QStringLiteral("/admin/ws/signal"), {{"account", accountId.toStdString()}});
    ASSERT_TRUE(test::waitUntil([&] { return signals == 1; }));

    // Three frames that fail at successive steps: the first is binary, the second is text but no
    // JSON, and the third is valid JSON but an array. Each must leave a log line with its own
    // reason.
    server().adminOk("POST", QStringLiteral("/admin/ws/send"),
                     {{"target", kDevice.toStdString()}, {"binary_b64", "AAE="}});
    server().adminOk("POST", QStringLiteral("/admin/ws/send"), {{"target", kDevice.toStdString()}, {"text", "x"}});
    server().adminOk("POST", QStringLiteral("/admin/ws/send"), {{"target", kDevice.toStdString()}, {"text", "[]"}});
    ASSERT_TRUE(test::waitUntil([&] { return linesWith(QStringLiteral("frameUnreadable")).size() == 3; }));
    EXPECT_EQ(linesWith(QStringLiteral("frameUnreadable")),
              QStringList({"W [sync] Sync-Verbindung: frameUnreadable (Versuch 0, notText)",
                           "W [sync] Sync-Verbindung: frameUnreadable (Versuch 0, notJson)",
                           "W [sync] Sync-Verbindung: frameUnreadable (Versuch 0, notAnObject)"}));
    EXPECT_EQ(signals, 1);
    // Still the mark of the first connection: the unreadable frames did not make the manager drop
    // the channel and open another.
    EXPECT_EQ(markOf(manager->state()), 1);
    EXPECT_EQ(connections(), 1u);

    // A connect on the live channel probes it: the server counts the PING.
    connect();
    ASSERT_TRUE(test::waitUntil(
        [&] { return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"][0]["pings"] == 1; }));
    // The ticket travels in the address only; no log line shows it.
    EXPECT_TRUE(linesWith(QStringLiteral("ticket=")).isEmpty());
}

TEST_F(SyncChannelEndToEndTest, TheServersCloseCodesDecideWhatIsReported)
{
    start();
    connect();
    struct Case
    {
        const char* name;
        Json close;
        QStringList reported;
    };
    // Qt 6.4's client reads a server's 1012 as a protocol error (1002), so it counts as an outage
    // here; the machine's own table covers 1012.
    const Case cases[] = {
        {"1000", {{"code", 1000}}, {}},
        {"1001", {{"code", 1001}}, {}},
        {"1012 arrives as 1002", {{"code", 1012}}, {"outageBegan 1002"}},
        {"4000", {{"code", 4000}}, {"outageBegan 4000"}},
        {"abort", {{"abort", true}}, {"outageBegan 1006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Long enough up that the end starts a new streak.
        clock->set(clock->now().plus(5min));
        // Cleared for each case, as the reports would otherwise pile up and the comparison would
        // include those of earlier cases.
        capture.reporter->reports.clear();
        // Taken before the close. Read afterwards, it could already be the mark of the new
        // channel, and the wait below would never be met.
        const int mark = markOf(manager->state());
        closeFromServer(c.close);
        ASSERT_TRUE(reconnected(mark));
        EXPECT_EQ(reportedConnectionEvents(), c.reported);
    }
}

TEST_F(SyncChannelEndToEndTest, A1008ReconnectsAtOnceWithAFreshTicketTheSecondWithinAMinuteByTheLadder)
{
    // Gives the second reconnect a delay that can be told from an immediate one.
    random = 0.5;
    start();
    connect();
    clock->set(clock->now().plus(5min));
    test::LogCapture::lines().clear();
    closeFromServer({{"code", 1008}});
    ASSERT_TRUE(reconnected(1));
    // The whole list is compared, so a reconnect through the ladder in addition to the immediate
    // one would fail as well.
    EXPECT_EQ(linesWith(QStringLiteral("Reconnect")), QStringList({"D [sync] Reconnect sofort (Kick-Verifikation)…"}));
    EXPECT_EQ(reportedConnectionEvents(), QStringList({"outageBegan 1008"}));

    // 30 s after the first 1008, inside the minute in which no second immediate attempt is
    // granted.
    clock->set(clock->now().plus(30s));
    test::LogCapture::lines().clear();
    closeFromServer({{"code", 1008}});
    ASSERT_TRUE(reconnected(2));
    // Within a minute of the last immediate one: the ladder's 0.8 s.
    EXPECT_EQ(linesWith(QStringLiteral("Reconnect")), QStringList({"D [sync] Reconnect in 0 Sekunden…"}));
}

TEST_F(SyncChannelEndToEndTest, MutedPongsEndInTheReplyDeadlineAndAReconnect)
{
    start();
    connect();
    ASSERT_NE(heartbeat, nullptr);
    clock->set(clock->now().plus(5min));
    // The socket stays open and just the answers stop, so the client gets no close code and has to
    // find out by itself.
    server().adminOk("POST", QStringLiteral("/admin/ws/mute"), {{"target", kDevice.toStdString()}, {"pong", false}});
    for (int tick = 0; tick < 3; ++tick) {
        // An empty tick would mean that the heartbeat had been stopped and not started again.
        ASSERT_TRUE(heartbeat->tick);
        heartbeat->tick();
        // The condition is never true, so this is a pause of 100 ms in which the sockets can do
        // their work. The manual clock stands still meanwhile and moves 10 s afterwards: the ticks
        // happen at 0, 10 and 20 s.
        test::waitUntil([] { return false; }, 100);
        clock->set(clock->now().plus(10s));
    }
    ASSERT_TRUE(reconnected(1));
    // A missed deadline is reported as its own event, without outageBegan and without a code.
    EXPECT_EQ(reportedConnectionEvents(), QStringList({"replyDeadlineMissed"}));
}

TEST_F(SyncChannelEndToEndTest, ARevokedSessionIsRejectedAndTheTeardownIsTold)
{
    start();
    connect();
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                     {{"scope", "device"}, {"client_id", kDevice.toStdString()}, {"detail", "session_revoked_device"}});
    ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<syncws::Rejected>(manager->state()); }, 5000));
    // The revocation arrives as a 1008, like the kicks above. The difference comes afterwards: the
    // session is refused, so the manager ends in Rejected instead of reconnecting.
    EXPECT_EQ(reportedConnectionEvents(), QStringList({"outageBegan 1008", "sessionRejected"}));
    // Told once, with the detail session_revoked_device turned into revokedDevice.
    ASSERT_EQ(account.port->reports.size(), 1u);
    EXPECT_EQ(account.port->reports[0].code, AuthFailureCode::revokedDevice);
    EXPECT_EQ(connections(), 0u);
}

TEST_F(SyncChannelEndToEndTest, ASilentListenerEndsTheHandshakeAtTheLimit)
{
    QTcpServer silent;
    // Port 0 lets the system choose a free port, which serverPort() returns below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> accepted;
    // Accepts the TCP connection but sends nothing, so the WebSocket handshake neither succeeds
    // nor fails by itself and only the 300 ms limit ends it.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted.push_back(silent.nextPendingConnection()); });
    // The next attempt waits half a second: only the first one is counted.
    random = 0.5;
    start(SyncChannelOpener::socketChannel, 300ms,
          QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    connect();
    EXPECT_EQ(accepted.size(), 1u);
    // No code follows the event, as there was no WebSocket close to take one from.
    EXPECT_EQ(reportedConnectionEvents(), QStringList({"outageBegan"}));
    EXPECT_TRUE(std::holds_alternative<syncws::Waiting>(manager->state()));
    // The aborted socket is gone from the listener's side too.
    EXPECT_TRUE(test::waitUntil([&] {
        return accepted.front()->state() == QAbstractSocket::UnconnectedState || !accepted.front()->isValid();
    }));
}

TEST_F(SyncChannelEndToEndTest, ADisconnectAndConnectDuringOneHandshakeLeaveExactlyOneSocket)
{
    bool raced = false;
    start([&](const QUrl& address, std::chrono::milliseconds limit) {
        auto channel = SyncChannelOpener::socketChannel(address, limit);
        if (!raced) {
            // While the first handshake runs: sign-out's disconnect, then the resume's connect.
            raced = true;
            manager->disconnect();
            // The task is not awaited, because this code runs inside the first handshake. The test
            // waits for the resulting state instead.
            auto again = manager->connect(QStringLiteral("token"));
            Q_UNUSED(again);
        }
        return channel;
    });
    auto first = manager->connect(QStringLiteral("token"));
    Q_UNUSED(first);
    // Mark 1 belongs to the first attempt, which the disconnect made obsolete. A live channel
    // above it is that of the second connect.
    ASSERT_TRUE(test::waitUntil([&] { return liveWithMarkAbove(1); }, 5000));
    // Given the first handshake time to end, the server holds one socket.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(connections(), 1u);

    // Ends the one channel; a socket that the manager had lost track of would keep the count above
    // 0.
    manager->disconnect();
    EXPECT_TRUE(test::waitUntil([&] { return connections() == 0; }));
}

}  // namespace

namespace {

TEST(SyncChannelOpener, TheAddressFollowsTheServersSchemeAndEncodesTheQuery)
{
    struct Case
    {
        const char* base;
        const char* expected;
    };
    // The cases cover both schemes (https becomes wss, http becomes ws), a trailing slash that
    // must not double the one before the path, and a port that must be kept.
    const Case cases[] = {
        {"https://konto.sorvantik.de", "wss://konto.sorvantik.de/sync/ws?client_id=g%201&ticket=a%26b%3Dc"},
        {"https://konto.sorvantik.de/", "wss://konto.sorvantik.de/sync/ws?client_id=g%201&ticket=a%26b%3Dc"},
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/sync/ws?client_id=g%201&ticket=a%26b%3Dc"},
    };
    for (const Case& c : cases) {
        const SyncChannelOpener opener(QStringLiteral("g 1"), QUrl(QString::fromLatin1(c.base)));
        // The ticket contains & and =, which have to arrive as %26 and %3D. Unencoded, "a&b=c"
        // would end the ticket after "a" and add a parameter b. FullyEncoded makes the comparison
        // see the escapes, including %20 for the blank in the client id.
        EXPECT_EQ(opener.uriFor(QStringLiteral("a&b=c")).toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected))
            << c.base;
    }
}

}  // namespace
