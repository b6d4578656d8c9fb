/*
 * Runs two server processes on one PostgreSQL database and checks that they act as one: rows,
 * tickets, signals and web logins that enter at one process must count at the other. Load comes
 * from chains of asynchronous requests, in which the handler of each reply notes the answer and
 * sends the next request until a flag is cleared. The handlers run on the test's own thread while
 * waitUntil turns the event loop, so the shared counters and sets need no lock. For the same
 * reason pauses are made with waitUntil and not with a sleep. Without PostgreSQL the tests are
 * skipped.
 */
#include "server/tests/signal_channel.h"
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <iostream>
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
        // The first server reports which database it uses; an empty name means it is not on
        // PostgreSQL. The skip leaves SetUp at once, so m_second stays null and the test body does
        // not run.
        if (m_first->database().isEmpty()) {
            GTEST_SKIP() << "several server processes need PostgreSQL (the test command's second run)";
        }
        // Started after the first, since it needs the name of the first one's database. The
        // account is then created once, through the first process, and is there for both.
        m_second = std::make_unique<AccountServer>(QStringList{QStringLiteral("--database"), m_first->database()});
        m_account = QString::fromStdString(m_first->adminOk("POST", QStringLiteral("/admin/accounts"),
                                                            {{"email", kEmail.toStdString()},
                                                             {"salt", kSalt.toStdString()},
                                                             {"auth_key", kAuthKey.toStdString()}})["id"]);
    }

    // Even numbers give the first process, odd ones the second. Callers pass a device number or a
    // running counter and so spread their requests over both.
    AccountServer& host(int index) const { return index % 2 == 0 ? *m_first : *m_second; }

    // Returns at once with the reply still open. The caller connects to finished and disposes of
    // the reply with deleteLater.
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
    // Pushes started so far by each pusher. The number goes into the row ids and the stamps, so no
    // two pushes of one pusher carry the same rows.
    std::vector<int> sent(4, 0);
    // A std::function because the handler inside calls it again for the next push. It is captured
    // by reference and so has to live as long as replies can still arrive.
    std::function<void(int)> push = [&](int pusher) {
        const QString clientId = QStringLiteral("schieber-%1").arg(pusher);
        Json body = SyncFixture::envelope(clientId, Json());
        std::vector<std::string> ids;
        for (int row = 0; row < 10; ++row) {
            // Pusher, push and row together make the id unique: klasse-2-5-7 is row 7 of push 5 by
            // pusher 2. The mutation id is derived from it and is unique for the same reason.
            const QString id = QStringLiteral("klasse-%1-%2-%3").arg(pusher).arg(sent[pusher]).arg(row);
            const Json record = recordOf(QStringLiteral("school_classes"), id);
            // The remainder keeps the last argument of hlc between 0 and 9999, however many pushes
            // the run manages.
            body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                               stamped(record, hlc(1, clientId, sent[pusher] % 10000))));
            ids.push_back(id.toStdString());
        }
        ++sent[pusher];
        ++inFlight;
        QNetworkReply* reply = post(manager, host(pusher), pusherTokens[pusher], body);
        // reply, ids and pusher are captured by value because they end with this call, long before
        // the answer arrives; the rest belongs to the test and is captured by reference.
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, ids, pusher] {
            reply->deleteLater();
            --inFlight;
            // A refused push ends this pusher's chain, and its rows are not expected at the
            // puller.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                failure = QString::fromUtf8(reply->readAll());
                return;
            }
            // Only rows answered with 200 count. These are the ones the server has promised to
            // keep, and the ones looked for at the end.
            acknowledged.insert(ids.begin(), ids.end());
            // Clearing the flag ends the chain here: the answer of the last push is still noted,
            // but no new one is sent.
            if (pushing) {
                push(pusher);
            }
        });
    };

    // The puller keeps its watermark as a device does and asks each process in turn.
    const QString pullerToken = signInAt(*m_first, QStringLiteral("holer"));
    // Both start as null and are replaced from each answer, so a pull goes on where the last one
    // stopped.
    Json watermark;
    Json cursor;
    int pulls = 0;
    bool quietAfterPushes = false;
    std::function<void()> pull = [&] {
        // Only a pull that began after the last push was answered may end the run.
        const bool afterPushes = !pushing && inFlight == 0;
        // Counted only after afterPushes was worked out. The other way round, the pull would count
        // itself, inFlight would not be 0, and the run could not end.
        ++inFlight;
        // The counter alternates between the processes: pull 0 goes to the first, pull 1 to the
        // second. A watermark given by one must therefore be understood by the other.
        QNetworkReply* reply = post(manager, host(pulls++), pullerToken,
                                    SyncFixture::envelope(QStringLiteral("holer"), watermark, Json::array(), cursor));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, afterPushes] {
            reply->deleteLater();
            --inFlight;
            // Parsing without exceptions turns a body that is no JSON into a discarded value,
            // which the object check below reports as a failure.
            const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
            if (!answer.is_object() || !answer.contains("watermark")) {
                failure = QStringLiteral("Holen gescheitert");
                return;
            }
            for (const Json& row : answer["school_classes"]) {
                // A set, so a row delivered more than once does no harm; only a missing one does.
                pulled.insert(row["id"].get<std::string>());
            }
            watermark = answer["watermark"];
            cursor = answer.value("next_cursor", Json());
            // A cursor means there are more pages, so even a pull begun after the last push must
            // go on until the answer carries none.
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
    // Lets the chains run for three seconds, or until one fails; the 10 seconds are only an upper
    // limit.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return running.elapsed() > 3000 || !failure.isEmpty(); }, 10000));
    // From here on pushes run dry while pulls continue. The puller stops by itself after a full
    // pull that began with no push open.
    pushing = false;
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return quietAfterPushes || !failure.isEmpty(); }, 30000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // Four pushers with 10 rows each make 40 in the first round, so more than 40 shows that the
    // chains went on after it.
    ASSERT_GT(acknowledged.size(), 40u) << "pushes ran on both processes";
    std::vector<std::string> missing;
    // set_difference needs both ranges sorted, which std::set guarantees. What remains was
    // acknowledged but never pulled.
    std::set_difference(acknowledged.begin(), acknowledged.end(), pulled.begin(), pulled.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << missing.size() << " acknowledged rows never reached the puller, e.g. "
                                 << missing.front();

    std::vector<qint64> seqs;
    // The list is read from the second process, though half of the pushers wrote through the
    // first.
    for (const Json& record : m_second->adminOk(
             "GET", QStringLiteral("/admin/accounts/%1/sync/records?table=school_classes").arg(m_account))) {
        seqs.push_back(record["seq"].get<qint64>());
    }
    std::sort(seqs.begin(), seqs.end());
    // Every stored row must be an acknowledged one. With 120 rows, say, the sorted numbers then
    // have to be exactly 1 to 120, so a number used twice or skipped shows at the first place that
    // differs.
    ASSERT_EQ(seqs.size(), acknowledged.size());
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        ASSERT_EQ(seqs[i], qint64(i + 1)) << "one number per change, none twice, none left out";
    }
}

TEST_F(SeveralProcessesTest, ATicketOfOneProcessOpensAChannelAtTheOtherThatHearsAPushThroughTheFirst)
{
    const QString listener = signInAt(*m_first, QStringLiteral("zuhoerer"));
    const QString pusher = signInAt(*m_second, QStringLiteral("schieber"));
    // The ticket comes from the first process and is used at the second, so it cannot live in one
    // process's memory alone.
    const HttpResult ticket = sorvantik::test::httpRequest("POST", m_first->url(QStringLiteral("/sync/ws-ticket")), {},
                                                           {{"Authorization", "Bearer " + listener.toUtf8()}});
    ASSERT_EQ(ticket.status, 200);

    Channel channel;
    channel.open(m_second->port(), QStringLiteral("zuhoerer"), QString::fromStdString(ticket.json()["ticket"]));
    // Opening is asynchronous. A push made before the second process lists the connection could be
    // signalled to nobody.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] {
        return m_second->adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1;
    })) << "the ticket counts at the process that did not issue it";
    EXPECT_FALSE(channel.closed);

    Json body = SyncFixture::envelope(QStringLiteral("schieber"), Json());
    const Json record = recordOf(QStringLiteral("school_classes"), QStringLiteral("k1"));
    body["mutations"].push_back(
        upsert("m1", QStringLiteral("school_classes"), record, stamped(record, hlc(1, QStringLiteral("schieber")))));
    QElapsedTimer sinceCommit;
    // This token was issued by the second process and is used at the first, so sessions count
    // across both as well.
    ASSERT_EQ(sorvantik::test::httpRequest("POST", m_first->url(QStringLiteral("/sync/")),
                                           QByteArray::fromStdString(body.dump()),
                                           {{"Authorization", "Bearer " + pusher.toUtf8()}})
                  .status,
              200);
    // Started when the push has been answered, so it measures only the way of the signal. The wait
    // allows 5 seconds and the check 1, which tells a late signal from one that never came.
    sinceCommit.start();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !channel.frames.isEmpty(); }, 5000));
    EXPECT_LT(sinceCommit.elapsed(), 1000);
    // The signal carries no rows; it only tells the device to pull.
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
    // Device 0 lives at the first process and device 1 at the second, each with a ticket and a
    // channel from its own process.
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
        // Taken before the push, because the signal may arrive while the push is still waiting for
        // its answer.
        const qsizetype heardBefore = hearer.channel.frames.size();
        Json body = SyncFixture::envelope(pusher.clientId, Json());
        const QString id = QStringLiteral("klasse-%1").arg(round);
        const Json record = recordOf(QStringLiteral("school_classes"), id);
        // The stamp grows with the round, so later pushes carry later stamps whichever device
        // sends them.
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
        // By now both processes have sent: the first in rounds 0 and 2, the second in round 1. The
        // remaining rounds show that each still hears the other after the pause.
        if (round == 2) {
            // Longer than the interval of the channels' session check.
            sorvantik::test::waitUntil([] { return false; }, 1500);
        }
    }
    // Six rounds make three pushes by each device. Exactly three frames each means that no signal
    // came twice and that a device is not told of its own pushes.
    EXPECT_EQ(devices[0].channel.frames.size(), 3);
    EXPECT_EQ(devices[1].channel.frames.size(), 3);
}

// The operator restarts PostgreSQL (pg_ctl restart -m fast) while devices use both processes: every
// request is answered (200, or 503 with Retry-After while the database is away, never no answer),
// both processes serve again within seconds, each hears the other's signals again, and both end
// cleanly afterwards.
TEST_F(SeveralProcessesTest, ADatabaseRestartUnderLoadLeavesNoRequestUnansweredAndBothServeAgain)
{
    // The variable names the program that restarts the database. Only the set-up that owns the
    // cluster can provide it, so the test is skipped without it.
    const QString restart = qEnvironmentVariable("SORVANTIK_TEST_PG_RESTART");
    if (restart.isEmpty()) {
        GTEST_SKIP() << "the restart needs the test command's PostgreSQL cluster";
    }
    const QString hearer = signInAt(*m_first, QStringLiteral("hoerer"));
    const HttpResult ticket = sorvantik::test::httpRequest("POST", m_first->url(QStringLiteral("/sync/ws-ticket")), {},
                                                           {{"Authorization", "Bearer " + hearer.toUtf8()}});
    ASSERT_EQ(ticket.status, 200);
    Channel channel;
    channel.open(m_first->port(), QStringLiteral("hoerer"), QString::fromStdString(ticket.json()["ticket"]));
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return m_first->adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 1; }));

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    // A request without an answer for this long is one left pending.
    manager.setTransferTimeout(10000);
    // Signed in before the load starts, so the lanes for status and push work with sessions that
    // are older than the restart.
    const QString tokens[2] = {signInAt(host(0), QStringLiteral("last-0")),
                               signInAt(host(1), QStringLiteral("last-1"))};
    // One finished request. atMs is the time of the answer, not of the sending, and a status of 0
    // means that no HTTP answer came.
    struct Answer
    {
        qint64 atMs;
        int host;
        QString operation;
        int status;
        QByteArray retryAfter;
        QByteArray body;
    };
    std::vector<Answer> answers;
    QElapsedTimer clock;
    clock.start();
    bool loading = true;
    int inFlight = 0;
    int pushes = 0;
    // Four lanes per process, each with one request in flight: status, a push, a sign-in, a status.
    std::function<void(int)> send = [&](int lane) {
        // The lane number holds both choices: the remainder picks the process and the half picks
        // the operation. Lane 5 is a login at the second process, lanes 2 and 3 push.
        const int at = lane % 2;
        const QString operation = QStringList{QStringLiteral("status"), QStringLiteral("push"), QStringLiteral("login"),
                                              QStringLiteral("status")}[lane / 2];
        QNetworkReply* reply = nullptr;
        if (operation == QLatin1String("push")) {
            const QString device = QStringLiteral("last-%1").arg(at);
            Json body = SyncFixture::envelope(device, Json());
            // One counter for both processes, since they write to the same account and the row ids
            // must not collide.
            const QString id = QStringLiteral("klasse-%1").arg(++pushes);
            const Json record = recordOf(QStringLiteral("school_classes"), id);
            body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                               stamped(record, hlc(1, device, pushes % 10000))));
            reply = post(manager, host(at), tokens[at], body);
        } else if (operation == QLatin1String("login")) {
            QNetworkRequest request(host(at).url(QStringLiteral("/auth/login")));
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
            // Built by hand because the fixture's login waits for its answer, while a lane must
            // not block the others.
            reply =
                manager.post(request, "username=" + QUrl::toPercentEncoding(kEmail) + "&password="
                                          + QUrl::toPercentEncoding(kAuthKey) + "&client_id=anmelder&device_label=x");
        } else {
            QNetworkRequest request(host(at).url(QStringLiteral("/auth/status")));
            request.setRawHeader("Authorization", "Bearer " + tokens[at].toUtf8());
            reply = manager.get(request);
        }
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, lane, at, operation] {
            reply->deleteLater();
            --inFlight;
            // Noted whatever the outcome, and the lane goes on even after a 503 or a lost answer,
            // so the load lasts through the time the database is away.
            answers.push_back(Answer{clock.elapsed(), at, operation,
                                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                     reply->rawHeader("Retry-After"), reply->readAll()});
            if (loading) {
                send(lane);
            }
        });
    };
    for (int lane = 0; lane < 8; ++lane) {
        send(lane);
    }
    // Gives the lanes time to have requests open at both processes before the database goes away.
    sorvantik::test::waitUntil([] { return false; }, 300);

    QProcess restarting;
    restarting.start(restart);
    // Waits by turning the event loop instead of blocking on the process, because the lanes only
    // send while it turns.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return restarting.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(restarting.exitCode(), 0) << "pg_ctl restart failed";
    const qint64 restartedMs = clock.elapsed();

    // Serving again: a status and a push answered 200 by each process after the restart.
    const auto servedAgain = [&](int at) -> std::optional<qint64> {
        // -1 means not yet answered with 200 since the restart; while either is missing, the
        // result is empty. With the restart over at 4000 ms, a latest status at 4600 and a latest
        // push at 5100 give 1100.
        qint64 status = -1;
        qint64 push = -1;
        for (const Answer& answer : answers) {
            if (answer.host == at && answer.atMs >= restartedMs && answer.status == 200) {
                (answer.operation == QLatin1String("push") ? push : status) = answer.atMs;
            }
        }
        return status >= 0 && push >= 0 ? std::optional<qint64>(std::max(status, push) - restartedMs) : std::nullopt;
    };
    const bool served = sorvantik::test::waitUntil([&] { return servedAgain(0) && servedAgain(1); }, 15000);
    // The lanes are stopped and drained before the result is judged. Otherwise a failed check
    // could leave the test while replies still refer to its local variables.
    loading = false;
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return inFlight == 0; }, 20000)) << "requests left pending";
    ASSERT_TRUE(served) << "a process did not serve again within 15 s of the database's restart";
    // The value is present: served was checked just before, and answers are only ever added.
    EXPECT_LT(*servedAgain(0), 5000);
    EXPECT_LT(*servedAgain(1), 5000);

    int unavailable = 0;
    for (const Answer& answer : answers) {
        const std::string where = answer.operation.toStdString() + " at process " + std::to_string(answer.host)
                                  + " after " + std::to_string(answer.atMs) + " ms";
        ASSERT_NE(answer.status, 0) << where << ": no answer";
        // The number of 503 answers is printed but not checked, so a run without any passes too.
        // Each one that does occur must tell the client when to retry and why.
        if (answer.status == 503) {
            ++unavailable;
            EXPECT_FALSE(answer.retryAfter.isEmpty()) << where;
            EXPECT_EQ(Json::parse(answer.body.toStdString(), nullptr, false).value("detail", std::string()),
                      "database_unavailable")
                << where;
        } else {
            // Any other status is a failure. A 401, for example, would sign a device out only
            // because the database was briefly away.
            EXPECT_EQ(answer.status, 200) << where << ": " << answer.body.toStdString() << "\n"
                                          << host(answer.host).errors().toStdString();
        }
    }
    // Eight lanes must have gone through more than six rounds on average, which shows that there
    // was real load around the restart.
    EXPECT_GT(answers.size(), 50u);
    std::cout << answers.size() << " requests, " << unavailable << " answered 503 while the database was away; served "
              << "again after " << *servedAgain(0) << " and " << *servedAgain(1) << " ms\n";

    // The first process listens again: a push through the second reaches the device at the first.
    sorvantik::test::waitUntil([] { return false; }, 2500);
    // This channel was opened before the restart and must have outlived it without reconnecting.
    EXPECT_FALSE(channel.closed);
    // The pushes of the load may already have left frames here, so only a growing number proves
    // that a new signal came through.
    const qsizetype heardBefore = channel.frames.size();
    const QString pusher = signInAt(*m_second, QStringLiteral("schieber"));
    Json body = SyncFixture::envelope(QStringLiteral("schieber"), Json());
    const Json record = recordOf(QStringLiteral("school_classes"), QStringLiteral("nach-dem-neustart"));
    body["mutations"].push_back(upsert("m-nach", QStringLiteral("school_classes"), record,
                                       stamped(record, hlc(2, QStringLiteral("schieber")))));
    ASSERT_EQ(sorvantik::test::httpRequest("POST", m_second->url(QStringLiteral("/sync/")),
                                           QByteArray::fromStdString(body.dump()),
                                           {{"Authorization", "Bearer " + pusher.toUtf8()}})
                  .status,
              200);
    EXPECT_TRUE(sorvantik::test::waitUntil([&] { return channel.frames.size() > heardBefore; }, 3000))
        << "the first process no longer hears the second's signals";

    // Both must still end with exit code 0 after losing their database connections once; otherwise
    // the server's own error output is shown.
    EXPECT_EQ(m_first->stop(), 0) << m_first->errors().toStdString();
    EXPECT_EQ(m_second->stop(), 0) << m_second->errors().toStdString();
}

TEST_F(SeveralProcessesTest, AWebLoginSubmittedAtOneProcessReachesTheReceiverWaitingAtTheOther)
{
    const QString sid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Channel receiver;
    // The handler is attached after open, yet misses nothing: the connection only makes progress
    // when the event loop turns, and that happens in the wait below.
    receiver.socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/auth/web-login/ws/%2").arg(m_first->port()).arg(sid)));
    QObject::connect(receiver.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& text) { receiver.frames.append(text); });
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return m_first->adminOk("GET", QStringLiteral("/admin/weblogin"))["sids"].size() == 1; }));

    const Json sealed = {{"encrypted_payload", QByteArray(48, 'x').toBase64().toStdString()},
                         {"ephemeral_public_key", QByteArray(32, 'k').toBase64().toStdString()}};
    // Signs in at the second process for each submit and sends it there, while the receiver is
    // connected only to the first.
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
    // Waits until the first process has dropped the sid. Only then is 404 the right answer, and it
    // must come from the second process, which found the same sid a moment ago.
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return m_first->adminOk("GET", QStringLiteral("/admin/weblogin"))["sids"].empty(); }));
    EXPECT_EQ(submit(sid).status, 404);
}

}  // namespace
}  // namespace sorvantik::server::test
