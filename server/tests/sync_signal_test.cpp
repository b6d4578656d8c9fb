/*
 * Exercises the WebSocket signal channel from the client side: how a device gets one, what travels
 * over it and what ends it. A device trades its access token for a ticket and opens the channel
 * with it; the server then answers PING, signals changes made elsewhere and closes with a code
 * that tells why. Tests act through ordinary requests or the /admin routes and poll with
 * waitUntil(), since frames and closes arrive on their own connection. A channel has to be listed
 * in /admin/ws before a test acts on it, or the action could miss it.
 */
#include "server/sync/signal_hub.h"
#include "server/tests/signal_channel.h"
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <functional>
#include <utility>

namespace sorvantik::server::test {
namespace {

// Adds the ticket and channel steps to the shared fixture. connected() waits until the server
// lists a channel, refused() until the server has closed it.
class SyncSignalTest : public SyncFixture
{
public:
    QString ticketFor(const QString& device) const
    {
        const HttpResult result = call("POST", QStringLiteral("/sync/ws-ticket"), accessOf(device));
        EXPECT_EQ(result.status, 200);
        return QString::fromStdString(result.json().value("ticket", std::string()));
    }

    // A channel the server has registered.
    std::unique_ptr<Channel> connected(const QString& device, std::size_t expectedCount = 1) const
    {
        // expectedCount is the number of channels on the whole server, not of this device, so a
        // test that opens a second one passes 2.
        auto channel = std::make_unique<Channel>();
        channel->open(server().port(), device, ticketFor(device));
        EXPECT_TRUE(sorvantik::test::waitUntil([&] {
            return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == expectedCount;
        }));
        return channel;
    }

    // A channel opened with the ticket and closed by the server with 1008.
    static bool refused(const QString& device, const QString& ticket)
    {
        Channel channel;
        channel.open(server().port(), device, ticket);
        // The close is awaited first, because the code means nothing before it. A channel that
        // closes with another code does not count as refused.
        return sorvantik::test::waitUntil([&] { return channel.closed; }) && channel.closeCode() == 1008;
    }

    Json sessionOf(const QString& device)
    {
        const Json shown = server().adminOk("GET", QStringLiteral("/admin/accounts/") + account());
        for (const Json& session : shown["sessions"]) {
            if (session["client_id"] == device.toStdString()) {
                return session;
            }
        }
        return Json();
    }
};

TEST_F(SyncSignalTest, TicketsAreSingleUseShortLivedAndBoundToALiveSession)
{
    const QString ticket = ticketFor(kDevice);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(ticket).hasMatch()) << ticket.toStdString();
    {
        // The scope ends this channel before the ticket is tried again, so the second try fails on
        // the used ticket and not on a channel that is still open.
        Channel first;
        first.open(server().port(), kDevice, ticket);
        ASSERT_TRUE(sorvantik::test::waitUntil(
            [&] { return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1; }));
    }
    // Used, unknown, for another device, expired.
    EXPECT_TRUE(refused(kDevice, ticket));
    EXPECT_TRUE(refused(kDevice, QStringLiteral("0123456789abcdef0123456789abcdef")));
    EXPECT_TRUE(refused(kOther, ticketFor(kDevice)));
    const QString late = ticketFor(kDevice);
    // Moves the server's clock 61 seconds ahead in place of a real wait. It goes back to 0
    // afterwards, or the steps below would run against the shifted time.
    server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", 61000}});
    EXPECT_TRUE(refused(kDevice, late));
    server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", 0}});

    // A ticket fetched before the revocation opens nothing after it.
    const QString early = ticketFor(kDevice);
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(account()),
                     {{"scope", "device"}, {"client_id", "geraet-1"}, {"detail", "session_revoked_device"}});
    // The ticket is unused and fresh, so the revoked session is what refuses it. The 401 below
    // shows that the session cannot fetch a new one either.
    EXPECT_TRUE(refused(kDevice, early));
    EXPECT_EQ(call("POST", QStringLiteral("/sync/ws-ticket"), accessOf(kDevice)).status, 401);

    // Tickets stay out of the request log.
    const QString logged = ticketFor(kOther);
    call("GET", QStringLiteral("/sync/ws?client_id=geraet-2&ticket=") + logged, accessOf(kOther));
    const QByteArray log = QByteArray::fromStdString(server().adminOk("GET", QStringLiteral("/admin/requests")).dump());
    // A ticket is made of hex digits, which neither the URL nor the JSON dump escapes, so a plain
    // text search would find it.
    EXPECT_EQ(log.indexOf(logged.toUtf8()), -1);
}

TEST_F(SyncSignalTest, PingGetsPongAndChangesSignalTheOtherDevicesOnly)
{
    const auto mine = connected(kDevice, 1);
    const auto other = connected(kOther, 2);
    mine->socket->sendTextMessage(QStringLiteral("PING"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return mine->frames.contains(QStringLiteral("PONG")); }));
    EXPECT_EQ(server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"][0]["pings"], 1);

    const Json watermark = pulledWatermark();
    const Json record = recordOf(QStringLiteral("school_classes"), QStringLiteral("k1"));
    exchange(envelope(
        kDevice, watermark,
        Json::array({upsert("m1", QStringLiteral("school_classes"), record, stamped(record, hlc(10, kDevice)))})));
    ASSERT_TRUE(
        sorvantik::test::waitUntil([&] { return other->frames.contains(QStringLiteral("{\"type\":\"sync\"}")); }));
    // A request that changes nothing signals nobody; the harness's writes signal every device.
    exchange(envelope(kDevice, watermark));
    deviceWrite({{"table", "school_classes"},
                 {"record_id", "k2"},
                 {"op", "upsert"},
                 {"row", recordOf(QStringLiteral("school_classes"), QStringLiteral("k2"))}});
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return mine->frames.size() == 2; }));
    // One PONG, and one signal from the harness's write. Had the device's own push signalled it
    // too, there would be a third frame.
    EXPECT_EQ(mine->frames, QStringList({"PONG", "{\"type\":\"sync\"}"}));
    // One signal for the push and one for the harness's write; the empty exchange between them
    // added none.
    EXPECT_TRUE(sorvantik::test::waitUntil([&] { return other->frames.size() == 2; }));

    // Muted, a PING stays unanswered; the harness sends what it likes and closes with any code.
    server().adminOk("POST", QStringLiteral("/admin/ws/mute"), {{"target", "geraet-1"}, {"pong", false}});
    mine->socket->sendTextMessage(QStringLiteral("PING"));
    // Serves as a marker behind the muted PING: a PONG would come in addition and upset the count
    // of three frames.
    server().adminOk("POST", QStringLiteral("/admin/ws/send"), {{"target", "geraet-1"}, {"text", "kein json"}});
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return mine->frames.size() == 3; }));
    EXPECT_EQ(mine->frames.last(), "kein json");
    // Qt 6.4 reads 1012 as a protocol error on the receiving side, so the test closes with 1011.
    server().adminOk("POST", QStringLiteral("/admin/ws/close"), {{"target", "geraet-1"}, {"code", 1011}});
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return mine->closed; }));
    EXPECT_EQ(mine->closeCode(), 1011);
    server().adminOk("POST", QStringLiteral("/admin/ws/close"), {{"target", "geraet-2"}, {"abort", true}});
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return other->closed; }));
    EXPECT_TRUE(server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].empty());
}

TEST_F(SyncSignalTest, ARevokedOrExpiredSessionsChannelClosesWith1008)
{
    const auto mine = connected(kDevice, 1);
    const auto other = connected(kOther, 2);
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(account()),
                     {{"scope", "device"}, {"client_id", "geraet-1"}, {"detail", "session_revoked_device"}});
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return mine->closed; }));
    EXPECT_EQ(mine->closeCode(), 1008);
    // The revocation has the scope "device", so the other session of the same account keeps its
    // channel.
    EXPECT_FALSE(other->closed);

    server().adminOk("POST", QStringLiteral("/admin/sessions/%1/expire")
                                 .arg(QString::fromStdString(sessionOf(kOther)["sid"].get<std::string>())));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return other->closed; }));
    EXPECT_EQ(other->closeCode(), 1008);
}

// What a device's own requests end is judged once they are answered; nothing but the clock ends a
// session that no request touched.
TEST_F(SyncSignalTest, ChannelsCloseWithTheSessionsThatADevicesRequestOrTheClockEnds)
{
    // One request and which of the account's two channels it ends. The fixture is passed to act as
    // a parameter, so the lambdas in the table capture nothing.
    struct Case
    {
        const char* name;
        std::function<void(const SyncSignalTest&)> act;
        bool mineEnds;
        bool otherEnds;
    };
    // Logout ends the caller's session, a password change ends the other one, and a recovery reset
    // ends both, as it comes without a session that could be spared. The last entry is the
    // control: an exchange without mutations leaves both open.
    const Case cases[] = {
        {"logout",
         [](const SyncSignalTest& test) {
             EXPECT_EQ(call("POST", QStringLiteral("/auth/logout"), test.accessOf(kDevice)).status, 204);
         },
         true, false},
        {"change-password keeps the caller's session",
         [](const SyncSignalTest& test) { EXPECT_EQ(changePassword(test.accessOf(kDevice)).status, 204); }, false,
         true},
        {"recovery reset without a token",
         [](const SyncSignalTest&) {
             const HttpResult verified = sorvantik::test::httpRequest(
                 "POST", server().url(QStringLiteral("/auth/recovery/verify")),
                 QByteArray::fromStdString(
                     Json({{"email", kEmail.toStdString()}, {"recovery_auth_key", kRecoveryKey.toStdString()}})
                         .dump()));
             // ASSERT returns from the lambda alone. The loop goes on, and the channel checks of
             // this case then fail as well.
             ASSERT_EQ(verified.status, 200);
             const Json reset = {{"recovery_token", verified.json()["recovery_token"]},
                                 {"salt", kSalt.toStdString()},
                                 {"auth_hash", "bmV1"},
                                 {"encrypted_dek_password", "neu"}};
             EXPECT_EQ(sorvantik::test::httpRequest("POST", server().url(QStringLiteral("/auth/recovery/reset")),
                                                    QByteArray::fromStdString(reset.dump()))
                           .status,
                       204);
         },
         true, true},
        {"requests that end nothing", [](const SyncSignalTest& test) { test.exchange(envelope(kDevice, Json())); },
         false, false},
    };
    for (const Case& c : cases) {
        // The case before may have ended sessions or changed the password, so the next one needs a
        // new setup.
        SetUp();
        const auto mine = connected(kDevice, 1);
        const auto other = connected(kOther, 2);
        c.act(*this);
        // A channel that should stay open gets no wait here, as no event would end it; the count
        // of connections below covers it.
        for (const auto& [channel, ends] : {std::pair{mine.get(), c.mineEnds}, std::pair{other.get(), c.otherEnds}}) {
            if (ends) {
                // A lambda cannot capture a structured binding in C++17, hence the init capture
                // that binds it to a new reference.
                EXPECT_TRUE(sorvantik::test::waitUntil([&, &channel = channel] { return channel->closed; })) << c.name;
                EXPECT_EQ(channel->closeCode(), 1008) << c.name;
            }
        }
        // The server dropped the ended channels before it answered the request that ended them.
        EXPECT_EQ(server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size(),
                  std::size_t(!c.mineEnds) + std::size_t(!c.otherEnds))
            << c.name;
    }

    // A session that runs out while nobody asks anything.
    SetUp();
    // Set before the login, so that the new session gets the life of two seconds.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"token_ttl_s", 2}});
    const HttpResult shortLived = login(kEmail, kAuthKey, QStringLiteral("geraet-3"));
    ASSERT_EQ(shortLived.status, 200);
    const QString access = QString::fromStdString(shortLived.json()["access_token"].get<std::string>());
    const HttpResult ticket = call("POST", QStringLiteral("/sync/ws-ticket"), access);
    ASSERT_EQ(ticket.status, 200);
    Channel channel;
    channel.open(server().port(), QStringLiteral("geraet-3"),
                 QString::fromStdString(ticket.json()["ticket"].get<std::string>()));
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1; }));
    // The test sends no request during this wait, so the server has to notice the end by itself.
    // The longer limit leaves room for the session to run out first.
    EXPECT_TRUE(sorvantik::test::waitUntil([&] { return channel.closed; }, 10000));
    EXPECT_EQ(channel.closeCode(), 1008);
}

TEST_F(SyncSignalTest, TheServerClosesItsChannelsWith1001WhenItStops)
{
    // A server of its own, because stopping the shared one would take it from the other tests.
    // Login and ticket are written out below since connected() works on the shared server().
    auto process = std::make_unique<sorvantik::test::AccountServer>();
    sorvantik::test::AccountServer& own = *process;
    const QString id = QString::fromStdString(own.adminOk(
        "POST", QStringLiteral("/admin/accounts"),
        {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}})["id"]);
    ASSERT_FALSE(id.isEmpty());
    // The login takes a form body and not JSON; percent-encoding keeps characters such as & and =
    // inside a value from splitting it.
    const auto field = [](const char* name, const QString& value) {
        return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    const HttpResult login = sorvantik::test::httpRequest("POST", own.url(QStringLiteral("/auth/login")),
                                                          field("username", kEmail) + '&' + field("password", kAuthKey)
                                                              + '&' + field("client_id", kDevice) + '&'
                                                              + field("device_label", QStringLiteral("Linux (App)")),
                                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    const QString access = QString::fromStdString(login.json()["access_token"].get<std::string>());
    const HttpResult ticket = sorvantik::test::httpRequest("POST", own.url(QStringLiteral("/sync/ws-ticket")), {},
                                                           {{"Authorization", "Bearer " + access.toUtf8()}});
    Channel channel;
    channel.open(own.port(), kDevice, QString::fromStdString(ticket.json()["ticket"].get<std::string>()));
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return own.adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1; }));
    // Destroying the object stops the server, so own must not be used from here on. The channel is
    // a separate object and lives on to receive the close; it had to be registered first for the
    // server to have something to close.
    process.reset();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return channel.closed; }));
    EXPECT_EQ(channel.closeCode(), 1001);
}

// One account holds at most kMaxChannelsPerAccount channels: the next upgrade is refused with 429
// before it becomes a WebSocket, other accounts are not held back, and a channel that ends makes
// room again.
TEST_F(SyncSignalTest, AnAccountsChannelsAreCappedAndTheNextUpgradeIsRefusedWith429)
{
    // Keeps the channels open for the whole test; destroying one would free its place.
    std::vector<std::unique_ptr<Channel>> open;
    for (qsizetype i = 0; i < SignalHub::kMaxChannelsPerAccount; ++i) {
        open.push_back(std::make_unique<Channel>());
        // A ticket opens one channel, so each gets its own. All belong to the same device, which
        // shows that the cap counts channels and not devices.
        open.back()->open(server().port(), kDevice, ticketFor(kDevice));
    }
    // The last channel has to be registered before the next upgrade, or that one could still find
    // a free place.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] {
        return server().adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size()
               == std::size_t(SignalHub::kMaxChannelsPerAccount);
    }));
    // Speaks the handshake over a bare socket so that the status line and headers of a refusal can
    // be read. The socket closes on return, so a successful upgrade does not hold its place for
    // long.
    const auto upgrade = [&](const QString& device, const QString& ticket) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server().port());
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write("GET /sync/ws?client_id=" + device.toUtf8() + "&ticket=" + ticket.toUtf8()
                     + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray answer;
        // Reads up to the blank line that ends the headers, or gives up after five seconds without
        // data and returns what has arrived.
        while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(5000)) {
            answer += socket.readAll();
        }
        return answer;
    };
    // The ticket is new and the session alive, which leaves the cap as the reason for the refusal.
    const QByteArray refused = upgrade(kDevice, ticketFor(kDevice));
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 429")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("Retry-After:")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("too_many_channels")) << refused.toStdString();

    addAccount(QStringLiteral("kollegin@schule.de"));
    const QByteArray form = "username=kollegin%40schule.de&password=" + QUrl::toPercentEncoding(kAuthKey)
                            + "&client_id=geraet-3&device_label=Linux";
    const QString colleague =
        QString::fromStdString(sorvantik::test::httpRequest("POST", server().url(QStringLiteral("/auth/login")), form,
                                                            {{"Content-Type", "application/x-www-form-urlencoded"}})
                                   .json()["access_token"]);
    const HttpResult colleagueTicket = call("POST", QStringLiteral("/sync/ws-ticket"), colleague);
    // The first account is still at its cap here, so a 101 shows that the count is kept per
    // account.
    EXPECT_TRUE(upgrade(QStringLiteral("geraet-3"), QString::fromStdString(colleagueTicket.json()["ticket"]))
                    .startsWith("HTTP/1.1 101"));

    open.front()->socket->close();
    // The server learns of the close some time after the call, hence the retries. Each try fetches
    // a new ticket, since one that was used before would be refused for that reason alone.
    EXPECT_TRUE(sorvantik::test::waitUntil(
        [&] { return upgrade(kDevice, ticketFor(kDevice)).startsWith("HTTP/1.1 101"); }, 10000));
}

}  // namespace
}  // namespace sorvantik::server::test
