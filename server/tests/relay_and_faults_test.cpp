/*
 * Checks the web-login relay, the fault rules a test can install and the request log, all over
 * loopback HTTP and WebSocket. The relay tests open a receiver under a sid first and submit
 * afterwards, because a submit to a sid nobody waits on is answered 404. The fault tests install a
 * rule through an admin call, send ordinary requests with the fixture's call and compare what
 * arrives with the rule. The reset before each test matters here, since several checks expect
 * exact counts of receivers, fired rules or log entries.
 */
#include "server/tests/server_fixture.h"

#include "tests/support/wait_until.h"

#include <QUuid>
#include <QWebSocket>

namespace sorvantik::server::test {
namespace {

using RelayAndFaultsTest = ServerFixture;

// A body the relay accepts: 48 bytes become 64 Base64 characters, 32 bytes become 44. The refusal
// cases change one thing at a time against it, so it has to stay valid itself.
const Json kSealed = {{"encrypted_payload", QByteArray(48, 'x').toBase64().toStdString()},
                      {"ephemeral_public_key", QByteArray(32, 'k').toBase64().toStdString()}};

// Gives the 36-character lower-case form without braces. The case matters: the same sid in upper
// case is refused with 400.
QString newSid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST_F(RelayAndFaultsTest, TheRelayHandsOneFrameToTheWaitingReceiver)
{
    addAccount();
    const QString access = token();
    const QString sid = newSid();
    QWebSocket receiver;
    QStringList frames;
    // Connected before the socket opens, so no frame can arrive without a handler.
    QObject::connect(&receiver, &QWebSocket::textMessageReceived, [&](const QString& text) { frames.append(text); });
    receiver.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/auth/web-login/ws/%2").arg(server().port()).arg(sid)));
    // open() returns before the connection stands. Without this wait the submit could overtake the
    // receiver and get 404.
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return server().adminOk("GET", QStringLiteral("/admin/weblogin"))["sids"].size() == 1; }));

    const HttpResult sent = call("POST", QStringLiteral("/auth/web-login/submit/") + sid, access, kSealed);
    EXPECT_EQ(sent.status, 200);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !frames.isEmpty(); }));
    const Json frame = Json::parse(frames.first().toStdString());
    EXPECT_EQ(frame["status"], "success");
    EXPECT_EQ(frame["encrypted_payload"], kSealed["encrypted_payload"]);

    // Four refusals told apart by status: a well-formed sid without a receiver, a sid in the wrong
    // form, a payload of 10 bytes instead of 48, and a request without a bearer token.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/web-login/submit/") + newSid(), access, kSealed).status, 404);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/web-login/submit/") + sid.toUpper(), access, kSealed).status, 400);
    Json shortPayload = kSealed;
    shortPayload["encrypted_payload"] = QByteArray(10, 'x').toBase64().toStdString();
    EXPECT_EQ(call("POST", QStringLiteral("/auth/web-login/submit/") + sid, access, shortPayload).status, 400);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/web-login/submit/") + sid, QString(), kSealed).status, 401);
}

TEST_F(RelayAndFaultsTest, AReceiverWithABadSidIsClosedAsAPolicyViolation)
{
    QWebSocket receiver;
    receiver.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/auth/web-login/ws/kein-uuid").arg(server().port())));
    // The refusal comes as a WebSocket close code, not as an HTTP status, so the test waits for
    // the code itself.
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return receiver.closeCode() == QWebSocketProtocol::CloseCodePolicyViolated; }));
}

TEST_F(RelayAndFaultsTest, FaultRulesAnswerInsteadDropOrPatchTheRealAnswer)
{
    addAccount();
    const QString access = token();
    // The canned body is deliberately not JSON, so it also shows that body_raw goes out as given.
    server().fault({{"path", "/auth/status"}}, {{"respond", {{"status", 401}, {"body_raw", "kein json"}}}});
    const HttpResult canned = call("GET", QStringLiteral("/auth/status"), access);
    EXPECT_EQ(canned.status, 401);
    EXPECT_EQ(canned.body, "kein json");
    EXPECT_EQ(call("GET", QStringLiteral("/auth/status"), access).status, 200) << "times defaults to 1";

    // Changes the real answer instead of replacing it: one field is removed and one overwritten.
    // The previous rule is used up by now and cannot interfere.
    server().fault({{"path", "/auth/status"}},
                   {{"patch_response", {{"remove", {"access"}}, {"set", {{"email", ""}}}}}});
    const Json patched = call("GET", QStringLiteral("/auth/status"), access).json();
    EXPECT_FALSE(patched.contains("access"));
    EXPECT_EQ(patched["email"], "");

    // Always: the HTTP client sends a request again once when its connection closes unanswered.
    const int dropping = server().fault({{"path", "/auth/status"}, {"nth", 2}, {"times", -1}}, {{"drop", true}});
    // With nth 2 the first request still passes and dropping starts at the second. Status 0 stands
    // for a request that got no HTTP answer.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/status"), access).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/status"), access).status, 0);
    // A rule with times -1 does not run out. Left in place, it would also drop the status request
    // at the end of this test.
    server().adminOk("DELETE", QStringLiteral("/admin/faults/%1").arg(dropping));

    // The lost answer of a change that still happened.
    server().fault({{"path", "/auth/complete-onboarding"}, {"times", -1}}, {{"drop_after_commit", true}});
    EXPECT_EQ(call("POST", QStringLiteral("/auth/complete-onboarding"), access).status, 0);
    // The rule covers only the onboarding path, so this request gets through and reads what was
    // stored.
    EXPECT_TRUE(call("GET", QStringLiteral("/auth/status"), access).json()["has_completed_onboarding"].get<bool>());
}

TEST_F(RelayAndFaultsTest, AHeldRequestIsAnsweredAfterTheRelease)
{
    addAccount();
    const QString access = token();
    server().fault({{"path", "/auth/status"}}, {{"hang", true}});
    // call() returns only with a finished result, so a request that is meant to hang needs its own
    // manager and a reply to watch.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(server().url(QStringLiteral("/auth/status")));
    request.setRawHeader("Authorization", "Bearer " + access.toUtf8());
    QNetworkReply* reply = manager.get(request);
    // Once the rule has fired, the request has reached the server. Only then does an unfinished
    // reply mean held rather than not yet sent.
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return server().adminOk("GET", QStringLiteral("/admin/faults"))[0]["fired"] == 1; }));
    EXPECT_FALSE(reply->isFinished());
    server().adminOk("POST", QStringLiteral("/admin/faults/release"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
}

TEST_F(RelayAndFaultsTest, TheRequestLogNamesTheSessionAndHidesKeys)
{
    addAccount();
    const QString access = token(QStringLiteral("geraet-7"));
    call("POST", QStringLiteral("/auth/reauth/check"), access, {{"auth_hash", kAuthKey.toStdString()}});
    const Json entries = server().adminOk("GET", QStringLiteral("/admin/requests?since=0"));
    // The login made by token() and the reauth check. The account was created through an admin
    // route, which does not show up in this log.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["path"], "/auth/login");
    EXPECT_EQ(entries[0]["body"]["client_id"], "geraet-7");
    EXPECT_EQ(entries[0]["body"]["device_label"], "Linux (App)");
    EXPECT_EQ(entries[0]["body"]["password"], "<redacted>");
    EXPECT_EQ(entries[1]["status"], 204);
    EXPECT_EQ(entries[1]["body"]["auth_hash"], "<redacted>");
    EXPECT_TRUE(entries[1]["session"].is_string());
    // Searches the whole dump, so the token would be found in whichever field it turned up.
    EXPECT_EQ(QByteArray::fromStdString(entries.dump()).indexOf(access.toUtf8()), -1);
}

}  // namespace
}  // namespace sorvantik::server::test
