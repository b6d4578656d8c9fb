#include "server/tests/signal_channel.h"
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <set>

namespace sorvantik::server::test {
namespace {

using sorvantik::test::AccountServer;

// Two server processes on one PostgreSQL database (the test command's second run); one account.
class SeveralProcessesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_first = std::make_unique<AccountServer>();
        if (m_first->database().isEmpty()) {
            GTEST_SKIP() << "several server processes need PostgreSQL (the test command's second run)";
        }
        m_second = std::make_unique<AccountServer>(QStringList{QStringLiteral("--database"), m_first->database()});
        m_account = QString::fromStdString(m_first->adminOk("POST", QStringLiteral("/admin/accounts"),
                                                            {{"email", kEmail.toStdString()},
                                                             {"salt", kSalt.toStdString()},
                                                             {"auth_key", kAuthKey.toStdString()}})["id"]);
    }

    AccountServer& host(int index) const { return index % 2 == 0 ? *m_first : *m_second; }

    static QNetworkReply* post(QNetworkAccessManager& manager, const AccountServer& at, const QString& token,
                               const Json& body)
    {
        QNetworkRequest request(at.url(QStringLiteral("/sync/")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return manager.post(request, QByteArray::fromStdString(body.dump()));
    }

protected:
    std::unique_ptr<AccountServer> m_first;
    std::unique_ptr<AccountServer> m_second;
    QString m_account;
};

TEST_F(SeveralProcessesTest, PushersAndAPullerOnBothProcessesLoseNoRowAndLeaveNoGapInTheSeqs)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    std::set<std::string> acknowledged;
    std::set<std::string> pulled;
    bool pushing = true;
    int inFlight = 0;
    QString failure;

    // Four pushers, two on each process, each with one push of 10 rows in flight at any time.
    std::vector<QString> pusherTokens;
    for (int pusher = 0; pusher < 4; ++pusher) {
        pusherTokens.push_back(signInAt(host(pusher), QStringLiteral("schieber-%1").arg(pusher)));
    }
    std::vector<int> sent(4, 0);
    std::function<void(int)> push = [&](int pusher) {
        const QString clientId = QStringLiteral("schieber-%1").arg(pusher);
        Json body = SyncFixture::envelope(clientId, Json());
        std::vector<std::string> ids;
        for (int row = 0; row < 10; ++row) {
            const QString id = QStringLiteral("klasse-%1-%2-%3").arg(pusher).arg(sent[pusher]).arg(row);
            const Json record = recordOf(QStringLiteral("school_classes"), id);
            body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                               stamped(record, hlc(1, clientId, sent[pusher] % 10000))));
            ids.push_back(id.toStdString());
        }
        ++sent[pusher];
        ++inFlight;
        QNetworkReply* reply = post(manager, host(pusher), pusherTokens[pusher], body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, ids, pusher] {
            reply->deleteLater();
            --inFlight;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                failure = QString::fromUtf8(reply->readAll());
                return;
            }
            acknowledged.insert(ids.begin(), ids.end());
            if (pushing) {
                push(pusher);
            }
        });
    };

    // The puller keeps its watermark as a device does and asks each process in turn.
    const QString pullerToken = signInAt(*m_first, QStringLiteral("holer"));
    Json watermark;
    Json cursor;
    int pulls = 0;
    bool quietAfterPushes = false;
    std::function<void()> pull = [&] {
        // Only a pull that began after the last push was answered may end the run.
        const bool afterPushes = !pushing && inFlight == 0;
        ++inFlight;
        QNetworkReply* reply = post(manager, host(pulls++), pullerToken,
                                    SyncFixture::envelope(QStringLiteral("holer"), watermark, Json::array(), cursor));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, afterPushes] {
            reply->deleteLater();
            --inFlight;
            const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
            if (!answer.is_object() || !answer.contains("watermark")) {
                failure = QStringLiteral("Holen gescheitert");
                return;
            }
            for (const Json& row : answer["school_classes"]) {
                pulled.insert(row["id"].get<std::string>());
            }
            watermark = answer["watermark"];
            cursor = answer.value("next_cursor", Json());
            if (afterPushes && cursor.is_null()) {
                quietAfterPushes = true;
                return;
            }
            pull();
        });
    };

    for (int pusher = 0; pusher < 4; ++pusher) {
        push(pusher);
    }
    pull();
    QElapsedTimer running;
    running.start();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return running.elapsed() > 3000 || !failure.isEmpty(); }, 10000));
    pushing = false;
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return quietAfterPushes || !failure.isEmpty(); }, 30000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    ASSERT_GT(acknowledged.size(), 40u) << "pushes ran on both processes";
    std::vector<std::string> missing;
    std::set_difference(acknowledged.begin(), acknowledged.end(), pulled.begin(), pulled.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << missing.size() << " acknowledged rows never reached the puller, e.g. "
                                 << missing.front();

    std::vector<qint64> seqs;
    for (const Json& record : m_second->adminOk(
             "GET", QStringLiteral("/admin/accounts/%1/sync/records?table=school_classes").arg(m_account))) {
        seqs.push_back(record["seq"].get<qint64>());
    }
    std::sort(seqs.begin(), seqs.end());
    ASSERT_EQ(seqs.size(), acknowledged.size());
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        ASSERT_EQ(seqs[i], qint64(i + 1)) << "one number per change, none twice, none left out";
    }
}

TEST_F(SeveralProcessesTest, ATicketOfOneProcessOpensAChannelAtTheOtherThatHearsAPushThroughTheFirst)
{
    const QString listener = signInAt(*m_first, QStringLiteral("zuhoerer"));
    const QString pusher = signInAt(*m_second, QStringLiteral("schieber"));
    const HttpResult ticket = sorvantik::test::httpRequest("POST", m_first->url(QStringLiteral("/sync/ws-ticket")), {},
                                                           {{"Authorization", "Bearer " + listener.toUtf8()}});
    ASSERT_EQ(ticket.status, 200);

    Channel channel;
    channel.open(m_second->port(), QStringLiteral("zuhoerer"), QString::fromStdString(ticket.json()["ticket"]));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] {
        return m_second->adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1;
    })) << "the ticket counts at the process that did not issue it";
    EXPECT_FALSE(channel.closed);

    Json body = SyncFixture::envelope(QStringLiteral("schieber"), Json());
    const Json record = recordOf(QStringLiteral("school_classes"), QStringLiteral("k1"));
    body["mutations"].push_back(
        upsert("m1", QStringLiteral("school_classes"), record, stamped(record, hlc(1, QStringLiteral("schieber")))));
    QElapsedTimer sinceCommit;
    ASSERT_EQ(sorvantik::test::httpRequest("POST", m_first->url(QStringLiteral("/sync/")),
                                           QByteArray::fromStdString(body.dump()),
                                           {{"Authorization", "Bearer " + pusher.toUtf8()}})
                  .status,
              200);
    sinceCommit.start();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !channel.frames.isEmpty(); }, 5000));
    EXPECT_LT(sinceCommit.elapsed(), 1000);
    EXPECT_EQ(channel.frames.first(), QStringLiteral("{\"type\":\"sync\"}"));
}

// Each process both sends and hears signals, in turn, with a pause for the channels' session check
// between: a process that has sent one must still hear the other's.
TEST_F(SeveralProcessesTest, DevicesAtEitherProcessHearEachOthersPushesInTurn)
{
    struct Device
    {
        AccountServer* at = nullptr;
        QString clientId;
        QString token;
        Channel channel;
    };
    Device devices[2];
    for (int i = 0; i < 2; ++i) {
        Device& device = devices[i];
        device.at = &host(i);
        device.clientId = QStringLiteral("geraet-%1").arg(i);
        device.token = signInAt(*device.at, device.clientId);
        const HttpResult ticket =
            sorvantik::test::httpRequest("POST", device.at->url(QStringLiteral("/sync/ws-ticket")), {},
                                         {{"Authorization", "Bearer " + device.token.toUtf8()}});
        ASSERT_EQ(ticket.status, 200);
        device.channel.open(device.at->port(), device.clientId, QString::fromStdString(ticket.json()["ticket"]));
        ASSERT_TRUE(sorvantik::test::waitUntil(
            [&] { return device.at->adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1; }));
    }

    for (int round = 0; round < 6; ++round) {
        Device& pusher = devices[round % 2];
        Device& hearer = devices[(round + 1) % 2];
        const qsizetype heardBefore = hearer.channel.frames.size();
        Json body = SyncFixture::envelope(pusher.clientId, Json());
        const QString id = QStringLiteral("klasse-%1").arg(round);
        const Json record = recordOf(QStringLiteral("school_classes"), id);
        body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                           stamped(record, hlc(1 + round, pusher.clientId))));
        ASSERT_EQ(sorvantik::test::httpRequest("POST", pusher.at->url(QStringLiteral("/sync/")),
                                               QByteArray::fromStdString(body.dump()),
                                               {{"Authorization", "Bearer " + pusher.token.toUtf8()}})
                      .status,
                  200);
        EXPECT_TRUE(sorvantik::test::waitUntil([&] { return hearer.channel.frames.size() > heardBefore; }, 1000))
            << "round " << round << ": the push through process " << round % 2 << " did not reach the device at "
            << "the other within a second";
        EXPECT_FALSE(hearer.channel.closed);
        if (round == 2) {
            // Longer than the interval of the channels' session check.
            sorvantik::test::waitUntil([] { return false; }, 1500);
        }
    }
    EXPECT_EQ(devices[0].channel.frames.size(), 3);
    EXPECT_EQ(devices[1].channel.frames.size(), 3);
}

TEST_F(SeveralProcessesTest, AWebLoginSubmittedAtOneProcessReachesTheReceiverWaitingAtTheOther)
{
    const QString sid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Channel receiver;
    receiver.socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/auth/web-login/ws/%2").arg(m_first->port()).arg(sid)));
    QObject::connect(receiver.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& text) { receiver.frames.append(text); });
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return m_first->adminOk("GET", QStringLiteral("/admin/weblogin"))["sids"].size() == 1; }));

    const Json sealed = {{"encrypted_payload", QByteArray(48, 'x').toBase64().toStdString()},
                         {"ephemeral_public_key", QByteArray(32, 'k').toBase64().toStdString()}};
    const auto submit = [&](const QString& to) {
        return sorvantik::test::httpRequest(
            "POST", m_second->url(QStringLiteral("/auth/web-login/submit/") + to),
            QByteArray::fromStdString(sealed.dump()),
            {{"Authorization", "Bearer " + signInAt(*m_second, QStringLiteral("handy")).toUtf8()}});
    };
    EXPECT_EQ(submit(sid).status, 200);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !receiver.frames.isEmpty(); }));
    EXPECT_EQ(Json::parse(receiver.frames.first().toStdString())["encrypted_payload"], sealed["encrypted_payload"]);
    EXPECT_EQ(submit(QUuid::createUuid().toString(QUuid::WithoutBraces)).status, 404) << "no receiver anywhere";

    // Gone at the first process: the second no longer finds it.
    receiver.socket->close();
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return m_first->adminOk("GET", QStringLiteral("/admin/weblogin"))["sids"].empty(); }));
    EXPECT_EQ(submit(sid).status, 404);
}

}  // namespace
}  // namespace sorvantik::server::test
