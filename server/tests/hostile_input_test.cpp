/*
 * Puts the server under input and load at or beyond its limits and checks that it refuses with the
 * right status and goes on serving. Malformed requests are written to a plain socket by
 * rawExchange(), since an HTTP client would not send them; well-formed ones go through the
 * fixture. Tests that need special limits start an AccountServer of their own, so a lowered cap or
 * timeout cannot disturb the others. Two groups call wire JSON parsing and the request log
 * directly, and the last ones cover refused starts and the sweep of expired rows.
 */
#include "server/http/request_log.h"
#include "server/http/wire_json.h"
#include "server/core/server_app.h"
#include "server/tests/server_fixture.h"
#include "server/tests/signal_channel.h"
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUuid>

#include <limits>

#include <sys/resource.h>

namespace sorvantik::server::test {
namespace {

using sorvantik::test::AccountServer;

// What came back on a raw connection: the bytes, and whether the server closed it.
struct RawAnswer
{
    QByteArray bytes;
    bool closed = false;

    // The prefix is 9 characters long, so the three digits of the status follow it: "HTTP/1.1 413
    // ..." gives 413. Without such a beginning the result is 0, which equals none of the expected
    // codes.
    int status() const { return bytes.startsWith("HTTP/1.1 ") ? bytes.mid(9, 3).toInt() : 0; }
};

// Sends the bytes as they stand and reads until the server closes or `waitMs` pass.
RawAnswer rawExchange(quint16 port, const QByteArray& bytes, int waitMs = 5000)
{
    // The socket is driven by its waitFor calls alone, so no event loop has to run here.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    // This may return after only a part of a large body. The rest stays queued and is sent while
    // waitForReadyRead() waits below.
    socket.waitForBytesWritten(5000);
    RawAnswer answer;
    QElapsedTimer clock;
    clock.start();
    // Ends early only when the connection closes. An answer on a connection that stays open costs
    // the full waitMs, which is why many callers send "Connection: close".
    while (clock.elapsed() < waitMs) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            break;
        }
        // The clock may pass waitMs after the loop's check. The lower bound of 1 keeps the value
        // from going negative, as -1 would mean waiting without end.
        socket.waitForReadyRead(int(std::max<qint64>(1, waitMs - clock.elapsed())));
        answer.bytes += socket.readAll();
    }
    // Bytes that arrived before the close are still in the buffer when the loop ends, so they are
    // fetched once more.
    answer.bytes += socket.readAll();
    answer.closed = socket.state() != QAbstractSocket::ConnectedState;
    return answer;
}

// Each extra header must bring its own CRLF; the one added here is the empty line that ends the
// head.
QByteArray postHead(const QByteArray& path, const QByteArray& extraHeaders)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

using HostileInputTest = SyncFixture;

TEST_F(HostileInputTest, HeadsAndBodiesBeyondTheirLimitsAreRefusedBeforeTheyAreRead)
{
    // Lowers the limit so that a body of a few chunks is enough to go beyond it.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"body_limit", 1000}});
    // Chunk sizes are hexadecimal: 258 is 600. One such chunk fits the limit of 1000, two make
    // 1200, so the refusal has to come from adding up the chunks.
    const QByteArray chunk600 = "258\r\n" + QByteArray(600, 'a') + "\r\n";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int status;
    };
    // The rows differ in when the server can know: from the size of the head, from the announced
    // length before a body byte arrives, or only while counting chunks. A length that is
    // contradictory or not a usable number is 400, one that is merely too large is 413, and a
    // coding the server does not handle is 501.
    const Case cases[] = {
        {"head over 64 KiB", postHead("/auth/login", "X-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n"), 431},
        {"announced body over the limit, none of it sent", postHead("/sync/", "Content-Length: 300000000\r\n"), 413},
        // The refusal must survive the body arriving after it: a close with bytes unread resets.
        {"announced body over the limit, all of it sent",
         postHead("/sync/", "Content-Length: 4000000\r\n") + QByteArray(4'000'000, 'a'), 413},
        {"length beyond any number", postHead("/sync/", "Content-Length: 99999999999999999999999\r\n"), 400},
        {"chunked body counted up to the limit",
         postHead("/sync/", "Transfer-Encoding: chunked\r\n") + chunk600 + chunk600 + "0\r\n\r\n", 413},
        {"two lengths", postHead("/sync/", "Content-Length: 2\r\nContent-Length: 3\r\n") + "{}", 400},
        {"length and chunked at once", postHead("/sync/", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n"), 400},
        {"unknown transfer coding", postHead("/sync/", "Transfer-Encoding: gzip\r\n"), 501},
        {"no request line", "\r\n\r\n", 400},
        // Without CRLF the head never ends: refused at once, not held until the time-out.
        {"lines ending in a bare LF", "GET /auth/salts?email=a%40b.de HTTP/1.1\nHost: x\n\n", 400},
        {"one header line ending in a bare LF", "GET /auth/salts?email=a%40b.de HTTP/1.1\r\nHost: x\n\r\n", 400},
    };
    for (const Case& c : cases) {
        const RawAnswer answer = rawExchange(server().port(), c.bytes);
        EXPECT_EQ(answer.status(), c.status) << c.name << ": " << answer.bytes.left(200).toStdString();
        // The connection must not be used again: after a malformed length nobody can tell where
        // the next request would begin.
        EXPECT_TRUE(answer.closed) << c.name;
    }
    // A chunked body within the limit is whole when it reaches the handler.
    const QByteArray form = "username=nobody%40schule.de&password=eA%3D%3D&client_id=c&device_label=x";
    // Size line and body are put together by hand, with the length in hexadecimal. The 401 with
    // invalid_credentials, rather than a complaint about the form, shows that the login handler
    // could read the fields.
    const RawAnswer chunked = rawExchange(
        server().port(),
        postHead("/auth/login", "Transfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Connection: close\r\n")
            + QByteArray::number(form.size(), 16) + "\r\n" + form + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.status(), 401) << chunked.bytes.toStdString();
    EXPECT_TRUE(chunked.bytes.contains("invalid_credentials"));
}

TEST_F(HostileInputTest, DeepNestingIsRefusedOnEveryRouteAndTheServerLives)
{
    // A million levels: a parser that calls itself for each level would use up its stack and take
    // the process down.
    const QByteArray deep = QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']');
    // The nesting sits in the payload of an otherwise ordinary sync request, so the depth is what
    // gets it refused.
    const QByteArray syncBody = R"({"client_id":"geraet-1","watermark":null,"cursor":null,"mutations":[{"id":"m",)"
                                R"("record_id":"r","payload":)"
                                + deep + R"(}],"format_version":8,"schema_version":"17","app_version":"1"})";
    // An empty bearer leaves the header out, for the route that needs no sign-in. The lambda
    // captures nothing, so server() has to stay callable without an object.
    const auto send = [](const QString& path, const QByteArray& body, const QString& bearer) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!bearer.isEmpty()) {
            headers.append({"Authorization", "Bearer " + bearer.toUtf8()});
        }
        return sorvantik::test::httpRequest("POST", server().url(path), body, headers);
    };
    const HttpResult sync = send(QStringLiteral("/sync/"), syncBody, accessOf(kDevice));
    EXPECT_EQ(sync.status, 400);
    EXPECT_EQ(detailOf(sync), "bad_envelope");
    EXPECT_EQ(send(QStringLiteral("/auth/recovery/verify"), deep, QString()).status, 400);
    EXPECT_EQ(send(QStringLiteral("/auth/recovery/check"), "{\"a\":" + deep + "}", accessOf(kDevice)).status, 400);
    // 64 levels are still JSON the server reads; one more is not.
    const QByteArray key = "{\"recovery_auth_key\":\"" + kRecoveryKey.toUtf8() + "\",\"x\":";
    // The object around the key is one level and the 63 arrays are the rest, 64 together. The
    // second request wraps one more array around them and so reaches 65. The first gets 204, so
    // the right key was read and the extra member ignored.
    const QByteArray edge = QByteArray(63, '[') + QByteArray(63, ']');
    EXPECT_EQ(send(QStringLiteral("/auth/recovery/check"), key + edge + "}", accessOf(kDevice)).status, 204);
    EXPECT_EQ(send(QStringLiteral("/auth/recovery/check"), key + '[' + edge + "]}", accessOf(kDevice)).status, 400);
    // These two requests show that the process survived and that both the log and an ordinary sync
    // still work afterwards.
    EXPECT_EQ(server().admin("GET", QStringLiteral("/admin/requests?since=0")).status, 200);
    EXPECT_EQ(exchange(envelope(kDevice, Json()))["format_version"], 8);
}

// Sends requests that are valid except for one number, to show that a value is judged before it is
// narrowed to a smaller type.
TEST_F(HostileInputTest, NumbersOutOfRangeAreRefusedNeverCut)
{
    struct Case
    {
        const char* name;
        const char* key;
        Json value;
        int status;
    };
    // Both 4294967304 and -4294967288 have 8 in their lower 32 bits, so cutting them to 32 bits
    // would turn them into the accepted format. A whole number that is not the right format gets
    // 426, as does 1e20. A fraction or text is no format number at all and gets 400, even 8.0.
    const Case cases[] = {
        {"format 2^32+8 is not 8", "format_version", Json(std::uint64_t(4294967304ULL)), 426},
        {"format below int", "format_version", Json(std::int64_t(-4294967288LL)), 426},
        {"format as a fraction", "format_version", Json(8.5), 400},
        {"format 8 written as a fraction", "format_version", Json(8.0), 400},
        {"format 7", "format_version", Json(7), 426},
        {"format beyond 64 bits", "format_version", Json(1e20), 426},
        {"format as text", "format_version", Json("8"), 400},
        {"ack beyond 64 bits", "conflict_ack", Json(std::numeric_limits<std::uint64_t>::max()), 400},
        {"negative ack", "conflict_ack", Json(-1), 400},
    };
    for (const Case& c : cases) {
        // Starts from a fresh valid envelope in each round, so that only the one replaced field
        // can cause the refusal.
        Json body = envelope(kDevice, Json());
        body[c.key] = c.value;
        EXPECT_EQ(post(body).status, c.status) << c.name;
    }
    // The same for a number deeper in the body: 2^40 has only zeros in its lower 32 bits and would
    // be cut to 0.
    Json counted = envelope(kDevice, Json());
    counted["debt_counts"] =
        Json::array({{{"event", "rebuild_dropped"}, {"table", "grades"}, {"amount", std::uint64_t(1) << 40}}});
    EXPECT_EQ(post(counted).status, 400);
}

TEST(WireJson, CountsNestingOutsideStringsOnly)
{
    // Built from the constant, so the test checks the exact border whatever its value: this many
    // levels pass, one more does not.
    const QByteArray deepest = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
    const QByteArray tooDeep = '[' + deepest + ']';
    EXPECT_TRUE(parseWireJson(deepest).has_value());
    EXPECT_FALSE(parseWireJson(tooDeep).has_value());
    // Brackets inside a string are text and not nesting. The escaped quote followed by another
    // bracket checks that the string is not taken to end at that quote.
    EXPECT_TRUE(parseWireJson("{\"a\":\"" + QByteArray(500, '[') + "\\\"[\"}").has_value());
    // Input that stops early gives no value, just like input that is too deep.
    EXPECT_FALSE(parseWireJson("{\"a\":1").has_value());
}

TEST(RequestLogCap, KeepsTheNewestEntriesAndNumbersKeepCounting)
{
    RequestLog log;
    HttpRequest request{QStringLiteral("GET"), QStringLiteral("/auth/status")};
    // Entries are numbered from 0. Five more than fit push out numbers 0 to 4, so the oldest one
    // left is 5 and the newest is kMaxEntries + 4.
    for (std::size_t i = 0; i < RequestLog::kMaxEntries + 5; ++i) {
        log.record(request, 200, std::nullopt);
    }
    const Json all = log.since(0);
    ASSERT_EQ(all.size(), RequestLog::kMaxEntries);
    EXPECT_EQ(all.front()["n"], 5);
    // since() includes the number it is given, so asking for the newest returns that one entry.
    EXPECT_EQ(log.since(qint64(RequestLog::kMaxEntries) + 4).size(), 1u);
    // Clearing removes the entries but does not restart the numbers. A reader who remembers the
    // last number seen therefore never meets it again on a different entry.
    log.clear();
    log.record(request, 204, std::nullopt);
    EXPECT_EQ(log.since(0).front()["n"], qint64(RequestLog::kMaxEntries) + 5);

    // Bodies beyond the budget give way, oldest first, never the newest one; the entries stay.
    request.body = "{\"a\":\"" + QByteArray(RequestLog::kMaxBodyBytes / 3, 'x') + "\"}";
    // Four bodies of about a third of the budget each are already more than it holds.
    for (int i = 0; i < 4; ++i) {
        log.record(request, 200, QStringLiteral("sitzung"));
    }
    // This one alone is over the budget, so the bodies before it have to go, while it stays itself
    // as the newest.
    request.body = "{\"a\":\"" + QByteArray(RequestLog::kMaxBodyBytes + 1, 'y') + "\"}";
    log.record(request, 413, std::nullopt);
    const Json bodies = log.since(0);
    // The 204 recorded after clear() is at index 0, the four with a session at 1 to 4, and the
    // large one at 5.
    ASSERT_EQ(bodies.size(), 6u);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(bodies[i]["body"].is_null()) << i;
        EXPECT_EQ(bodies[i]["body_dropped"], true) << i;
        EXPECT_EQ(bodies[i]["session"], "sitzung") << i;
        EXPECT_EQ(bodies[i]["status"], 200) << i;
    }
    // Kept in full: size and content of the newest body are there, and no mark says otherwise.
    EXPECT_EQ(bodies[5]["body"]["a"].get<std::string>().size(), RequestLog::kMaxBodyBytes + 1);
    EXPECT_FALSE(bodies[5].contains("body_dropped"));
    EXPECT_LE(bodies.dump().size(), 2 * RequestLog::kMaxBodyBytes);

    // Smaller bodies stay whole up to the budget.
    request.body = "{\"a\":\"" + QByteArray(RequestLog::kMaxBodyBytes / 3, 'z') + "\"}";
    log.record(request, 200, std::nullopt);
    log.record(request, 200, std::nullopt);
    // Number kMaxEntries + 5 was the first after clear() and six entries were made up to the large
    // one, so the two new ones start at kMaxEntries + 11. Together they take about two thirds of
    // the budget, and both stay.
    const Json later = log.since(qint64(RequestLog::kMaxEntries) + 11);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0]["body"]["a"].get<std::string>().size(), RequestLog::kMaxBodyBytes / 3);
    EXPECT_EQ(later[1]["body"]["a"].get<std::string>().size(), RequestLog::kMaxBodyBytes / 3);
}

TEST_F(HostileInputTest, AnAnonymousVerifyFloodLeavesTheTeachersReauthenticationAlone)
{
    // Sends a wrong recovery key without signing in, as somebody who knows only the e-mail address
    // could do.
    const auto verify = [](const char* email) {
        return sorvantik::test::httpRequest(
            "POST", server().url(QStringLiteral("/auth/recovery/verify")),
            QByteArray::fromStdString(Json({{"email", email}, {"recovery_auth_key", "ZmFsc2No"}}).dump()));
    };
    // Five wrong attempts are answered as wrong; the sixth is turned away with 429 and told when
    // to come back.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(verify("lehrkraft@schule.de").status, 401);
    }
    const HttpResult locked = verify("lehrkraft@schule.de");
    EXPECT_EQ(locked.status, 429);
    EXPECT_FALSE(locked.header("Retry-After").isEmpty());
    // A signed-in device can still confirm its password and its recovery key. If the anonymous
    // attempts counted here too, anyone could lock the account's owner out of both.
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/reauth/check"), accessOf(kDevice), {{"auth_hash", kAuthKey.toStdString()}})
            .status,
        204);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/check"), accessOf(kDevice),
                   {{"recovery_auth_key", kRecoveryKey.toStdString()}})
                  .status,
              204);
    // The same address has used up its own attempts too, whatever e-mail it tries next.
    EXPECT_EQ(verify("unbekannt@schule.de").status, 429);
    // The two kinds of attempt are tracked apart: the flood has set the verify lock and left the
    // recovery lock empty.
    const Json status = server().adminOk("GET", QStringLiteral("/admin/accounts/%1").arg(account()));
    EXPECT_TRUE(status["locks"]["recovery"].is_null());
    EXPECT_TRUE(status["locks"]["verify"].is_number());
}

// Servers of their own, with short time-outs, a small connection cap or a quick sweep.
TEST(ListenerLimits, SlowSendersAndIdleConnectionsAreClosed)
{
    // The two limits differ so that the timings below show which of them closed the connection.
    AccountServer server({QStringLiteral("--request-timeout-ms"), QStringLiteral("400"),
                          QStringLiteral("--idle-timeout-ms"), QStringLiteral("700")});
    QElapsedTimer clock;
    clock.start();
    // Breaks off in the middle of a header line, so the head never ends and the request limit has
    // to step in.
    const RawAnswer slow = rawExchange(server.port(), "POST /auth/login HTTP/1.1\r\nHost: 127", 5000);
    EXPECT_TRUE(slow.closed);
    EXPECT_EQ(slow.status(), 408);
    // Well below the 5000 ms that rawExchange() would wait by itself, so it was the server that
    // ended the exchange.
    EXPECT_LT(clock.elapsed(), 3000);

    clock.restart();
    // Nothing is sent. There is no request to answer, so the connection closes without a byte
    // instead of with a 408.
    const RawAnswer idle = rawExchange(server.port(), QByteArray(), 5000);
    EXPECT_TRUE(idle.closed);
    EXPECT_TRUE(idle.bytes.isEmpty());
    // Above the 400 ms of the request limit, so the idle limit of 700 ms was at work; the 100 ms
    // of room allow for timers that are not exact.
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(ListenerLimits, ConnectionsBeyondTheCapGet503AndTheOthersAreServed)
{
    AccountServer server({QStringLiteral("--max-connections"), QStringLiteral("3")});
    // The sockets stay in this list to keep their connections open; the cap counts them although
    // they have sent nothing.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
    }
    // The server has taken them once the fourth is turned away.
    const RawAnswer refused = rawExchange(server.port(), "GET /auth/status HTTP/1.1\r\n\r\n");
    EXPECT_EQ(refused.status(), 503) << refused.bytes.toStdString();
    EXPECT_TRUE(refused.bytes.contains("Retry-After: 5"));
    // One of the held connections now sends its request and must be served although the cap is
    // reached.
    held.front()->write("GET /auth/salts?email=a%40b.de HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(held.front()->waitForReadyRead(5000));
    EXPECT_TRUE(held.front()->readAll().startsWith("HTTP/1.1 200"));
    // Destroying the sockets closes them. The server notices this a little later, so the next
    // request is repeated until a place is free.
    held.clear();
    EXPECT_TRUE(sorvantik::test::waitUntil([&] {
        return rawExchange(server.port(), "GET /auth/salts?email=a%40b.de HTTP/1.1\r\nConnection: close\r\n\r\n")
                   .status()
               == 200;
    }));
}

// Sockets that sent a request at once and what each got back within the wait (empty: nothing).
std::vector<QByteArray> answersOf(quint16 port, int count, const QByteArray& request, int waitMs = 5000)
{
    // Returns the answers in the order of the sockets. Connections are opened without waiting for
    // each other, so that they reach the server together.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        // Written before the connection stands: the socket keeps the bytes and sends them once it
        // is connected.
        sockets.back()->write(request);
    }
    for (auto& socket : sockets) {
        socket->waitForBytesWritten(2000);
    }
    std::vector<QByteArray> answers(sockets.size());
    // One clock for the whole group, so the wait is waitMs in total and not for each socket.
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        // An answer is taken as complete when its head has ended; a closed connection or the end
        // of the wait stops the loop as well.
        while (!answers[i].contains("\r\n\r\n") && sockets[i]->state() == QAbstractSocket::ConnectedState
               && clock.elapsed() < waitMs) {
            sockets[i]->waitForReadyRead(int(std::max<qint64>(1, waitMs - clock.elapsed())));
            answers[i] += sockets[i]->readAll();
        }
        answers[i] += sockets[i]->readAll();
    }
    return answers;
}

// Signal channels hold connections as HTTP requests do: they count toward the same cap.
TEST(ListenerLimits, WebSocketsCountTowardTheConnectionCap)
{
    AccountServer server({QStringLiteral("--max-connections"), QStringLiteral("3")});
    server.adminOk(
        "POST", QStringLiteral("/admin/accounts"),
        {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}});
    std::vector<QString> tickets;
    const QString access = signInAt(server);
    // The tickets are fetched before the first channel opens, because each fetch is an HTTP
    // request that needs a place under the same cap.
    for (int i = 0; i < 3; ++i) {
        tickets.push_back(
            QString::fromStdString(sorvantik::test::httpRequest("POST", server.url(QStringLiteral("/sync/ws-ticket")),
                                                                {}, {{"Authorization", "Bearer " + access.toUtf8()}})
                                       .json()["ticket"]));
    }
    std::vector<std::unique_ptr<Channel>> channels;
    for (const QString& ticket : tickets) {
        channels.push_back(std::make_unique<Channel>());
        channels.back()->open(server.port(), kDevice, ticket);
    }
    // Waits until the server itself lists the three channels. Opening them does not mean it has
    // counted them, and a request sent too early could still get a free place.
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return server.adminOk("GET", QStringLiteral("/admin/ws"))["connections"].size() == 3; }));
    const RawAnswer refused = rawExchange(server.port(), "GET /auth/salts?email=a%40b.de HTTP/1.1\r\n\r\n");
    EXPECT_EQ(refused.status(), 503) << refused.bytes.toStdString();
    EXPECT_TRUE(refused.bytes.contains("too_many_connections"));

    // Closing a single channel must free its place for an ordinary request.
    channels.front()->socket->close();
    EXPECT_TRUE(sorvantik::test::waitUntil([&] {
        return rawExchange(server.port(), "GET /auth/salts?email=a%40b.de HTTP/1.1\r\nConnection: close\r\n\r\n")
                   .status()
               == 200;
    }));
}

// The process runs out of file descriptors (its limit lowered while it runs): connections are
// answered 503 and closed, none waits unanswered, nothing crashes, and once descriptors are
// there again it serves as before.
TEST(ListenerLimits, RunningOutOfFileDescriptorsRefusesConnectionsAndTheServerLives)
{
    AccountServer server;
    const pid_t pid = pid_t(server.pid());
    const QByteArray request = "GET /nirgends HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Shows the normal answer before the limit is touched: this path is unknown, so 404 means that
    // the server is serving.
    ASSERT_EQ(rawExchange(server.port(), request).status(), 404);
    rlimit before{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &before), 0);
    const auto open = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size();
    // Only the soft limit is lowered. The hard one stays as it was, which allows the old value to
    // be put back later without special rights.
    rlimit tight = before;
    tight.rlim_cur = rlim_t(open) + 2;
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);

    int refused = 0;
    // Some of the 20 may still be served as descriptors are released, so 404 and 503 are both
    // accepted; no answer at all is not.
    for (const QByteArray& answer : answersOf(server.port(), 20, request)) {
        ASSERT_FALSE(answer.isEmpty()) << "a connection got no answer";
        const int status = answer.mid(9, 3).toInt();
        EXPECT_TRUE(status == 404 || status == 503) << answer.toStdString();
        if (status == 503) {
            ++refused;
            EXPECT_TRUE(answer.contains("too_many_connections")) << answer.toStdString();
        }
    }
    // Without a refusal the limit was never reached and the test would have shown nothing.
    EXPECT_GT(refused, 0);

    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &before, nullptr), 0);
    EXPECT_TRUE(sorvantik::test::waitUntil([&] { return rawExchange(server.port(), request).status() == 404; }));
    // The exit code 0 shows that the server can still shut down in order after the shortage.
    EXPECT_EQ(server.stop(), 0);
}

// One account's requests in hand are capped: held ones fill its share, the next gets 429 at once,
// another account is served meanwhile, and the held ones are answered when let go.
TEST(ListenerLimits, AnAccountsRequestsInHandAreCapped)
{
    AccountServer server;
    const QString account = QString::fromStdString(server.adminOk(
        "POST", QStringLiteral("/admin/accounts"),
        {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}})["id"]);
    const QString access = signInAt(server);
    // The rule holds back requests to this path for this account only, and with -1 it keeps doing
    // so, since the whole share has to be filled with them.
    server.fault({{"path", "/auth/status"}, {"account", account.toStdString()}, {"times", -1}}, {{"hang", true}});
    const QByteArray status =
        "GET /auth/status HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + access.toUtf8() + "\r\n\r\n";

    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Uses the server's own constant, so a changed cap changes the number of held requests with
    // it.
    for (int i = 0; i < ServerApp::kMaxRequestsPerAccount; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
        held.back()->write(status);
        // Pushes the bytes out now, because no event loop runs that would send them later.
        held.back()->flush();
    }
    // The probe is the same account's but no held path: sent before the held ones are all in, it
    // is answered at once instead of hanging in one of their places.
    const QByteArray probe =
        "GET /nirgends HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + access.toUtf8() + "\r\n\r\n";
    // Repeated because the held requests may not all have arrived yet. Until they have, the probe
    // gets an ordinary answer and the next try follows.
    EXPECT_TRUE(sorvantik::test::waitUntil([&] {
        const RawAnswer next = rawExchange(server.port(), probe, 2000);
        return next.status() == 429 && next.bytes.contains("too_many_requests") && next.bytes.contains("Retry-After");
    }));
    // Carries no token and so counts toward no account; the full share of one account must not
    // hold it up.
    EXPECT_EQ(
        rawExchange(server.port(), "GET /auth/salts?email=a%40b.de HTTP/1.1\r\nConnection: close\r\n\r\n").status(),
        200);

    server.adminOk("POST", QStringLiteral("/admin/faults/release"));
    for (auto& socket : held) {
        // What arrived while the event loop ran elsewhere is already buffered: read it first.
        QByteArray answer = socket->readAll();
        // Reads until the head is complete and gives up when nothing more arrives within 5
        // seconds.
        while (!answer.contains("\r\n\r\n") && socket->waitForReadyRead(5000)) {
            answer += socket->readAll();
        }
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    }
}

// Runs the server program until it ends and hands back its exit code and error output. Meant for
// starts that must fail: a server that keeps running is killed after 20 seconds and gives -1, with
// stderrText left as it was.
int exitWith(const QStringList& arguments, QString& stderrText)
{
    QProcess process;
    process.start(QStringLiteral(SORVANTIK_SERVER_BINARY), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    stderrText = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

TEST(StartRefusal, AFolderItCannotWriteOrAnOpenListenerIsRefusedWithOneLine)
{
    // A folder that can be written to, so the rows using it are refused for their other argument.
    QTemporaryDir dir;
    struct Case
    {
        QStringList arguments;
        // A part of the expected message, enough to tell the reasons apart.
        const char* line;
    };
    // /proc/self exists and refuses new files even to root.
    const Case cases[] = {
        {{QStringLiteral("--data-dir"), QStringLiteral("/proc/self")}, "Datenordner nicht beschreibbar"},
        {{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--listen"), QStringLiteral("192.0.2.1")},
         "TLS-Proxy"},
        {{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--port"), QStringLiteral("70000")}, "--port"},
        {{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--database"), QStringLiteral("mysql://a@b/c")},
         "--database braucht"},
        {{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--database"), QStringLiteral("postgresql://a@b/")},
         "Datenbankadresse"},
    };
    for (const Case& c : cases) {
        QString text;
        // Port 0 lets the system choose, so a port in use cannot be the reason for the failure.
        // The row with 70000 gives --port a second time and relies on the later value counting. A
        // start that hangs returns -1 and passes this line, but its empty text fails the next one.
        EXPECT_NE(exitWith(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + c.arguments, text), 0)
            << c.line;
        EXPECT_TRUE(text.contains(QLatin1String(c.line))) << text.toStdString();
        // After trimming, no line break may be left: the reason is one line and not a longer dump.
        EXPECT_EQ(text.trimmed().count(QLatin1Char('\n')), 0) << text.toStdString();
    }
}

TEST(StartRefusal, ASecondServerOnOneSqliteFileIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QStringList onDir{QStringLiteral("--data-dir"), dir.path()};
    // Held by pointer so that the first server can be ended and destroyed in the middle of the
    // test.
    auto first = std::make_unique<AccountServer>(onDir);
    if (!first->database().isEmpty()) {
        GTEST_SKIP() << "several processes share a PostgreSQL database";
    }
    QString text;
    // The second process gets a port of its own, so the shared folder is the only thing the two
    // can clash over.
    EXPECT_NE(exitWith(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + onDir, text), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("läuft schon ein Server"))) << text.toStdString();
    // Killed, not stopped: the claim ends with the process all the same.
    first->kill();
    first.reset();
    // Starting on the same folder is the proof: a claim that outlived the killed process would
    // refuse this one as well.
    AccountServer second(onDir);
    EXPECT_EQ(second.admin("GET", QStringLiteral("/admin/faults")).status, 200);
}

// The rows of a table, read beside the running server from its own database.
int rowsIn(const AccountServer& server, const QString& table)
{
    // Connections are registered under their name for the whole program, so each call takes a new
    // one.
    const QString name = QUuid::createUuid().toString();
    // Stays -1 when the database cannot be opened or read. That matches neither of the counts the
    // test looks for, so a failed read is never taken for an empty table.
    int count = -1;
    {
        // Declared in a block of its own, because the handle and the query must be gone before
        // removeDatabase() is called; Qt warns about a connection still in use otherwise.
        QSqlDatabase db;
        if (server.database().isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server.dataDir() + QStringLiteral("/server.sqlite"));
            // Read-only, so counting cannot change the file the running server works on.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            const QUrl url(server.database());
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            // The path of the address starts with a slash, which is not part of the database name:
            // "/name" becomes "name".
            db.setDatabaseName(url.path().mid(1));
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setUserName(url.userName());
        }
        if (db.open()) {
            QSqlQuery query(db);
            // The table name becomes part of the statement, as a name cannot be bound as a value;
            // callers pass fixed names.
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next()) {
                count = query.value(0).toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

TEST(ExpirySweep, DeletesExpiredSessionsSpentTicketsAndOldRecoveryTokens)
{
    // With a sweep every 100 ms, rows that have expired are gone within the time waitUntil()
    // allows.
    AccountServer server({QStringLiteral("--sweep-interval-ms"), QStringLiteral("100")});
    // The keys include a recovery key, which the account needs so that the verify request below
    // succeeds and leaves a recovery token.
    server.adminOk("POST", QStringLiteral("/admin/accounts"),
                   {{"email", kEmail.toStdString()},
                    {"salt", kSalt.toStdString()},
                    {"auth_key", kAuthKey.toStdString()},
                    {"keys",
                     {{"encrypted_dek_password", "p"},
                      {"encrypted_dek_recovery", "r"},
                      {"recovery_auth_key", kRecoveryKey.toStdString()}}}});
    const QByteArray form = "username=" + QUrl::toPercentEncoding(kEmail)
                            + "&password=" + QUrl::toPercentEncoding(kAuthKey) + "&client_id=c1&device_label=Linux";
    const HttpResult login = sorvantik::test::httpRequest("POST", server.url(QStringLiteral("/auth/login")), form,
                                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_EQ(login.status, 200);
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(login.json()["access_token"].get<std::string>());
    // Login, ticket and verify leave one row each in three tables, which are then checked before
    // the clock is moved. Otherwise a later count of 0 could mean that the row never existed.
    ASSERT_EQ(sorvantik::test::httpRequest("POST", server.url(QStringLiteral("/sync/ws-ticket")), {},
                                           {{"Authorization", bearer}})
                  .status,
              200);
    ASSERT_EQ(
        sorvantik::test::httpRequest(
            "POST", server.url(QStringLiteral("/auth/recovery/verify")),
            QByteArray::fromStdString(
                Json({{"email", kEmail.toStdString()}, {"recovery_auth_key", kRecoveryKey.toStdString()}}).dump()))
            .status,
        200);
    EXPECT_EQ(rowsIn(server, QStringLiteral("sessions")), 1);
    EXPECT_EQ(rowsIn(server, QStringLiteral("sync_tickets")), 1);
    EXPECT_EQ(rowsIn(server, QStringLiteral("recovery_tokens")), 1);

    // A little past the ticket's minute: the ticket goes, the session and the token stay.
    server.adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", 2 * 60 * 1000}});
    // Once the ticket is gone, a sweep has run with the new clock, so the two rows checked next
    // were looked at and kept.
    EXPECT_TRUE(sorvantik::test::waitUntil([&] { return rowsIn(server, QStringLiteral("sync_tickets")) == 0; }));
    EXPECT_EQ(rowsIn(server, QStringLiteral("sessions")), 1);
    EXPECT_EQ(rowsIn(server, QStringLiteral("recovery_tokens")), 1);

    // 31 days are 2,678,400,000 ms, more than a 32-bit int can hold, so the LL is needed for the
    // product to come out right.
    server.adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", 31LL * 24 * 3600 * 1000}});
    EXPECT_TRUE(sorvantik::test::waitUntil([&] {
        return rowsIn(server, QStringLiteral("sessions")) == 0
               && rowsIn(server, QStringLiteral("recovery_tokens")) == 0;
    }));
}

}  // namespace
}  // namespace sorvantik::server::test
