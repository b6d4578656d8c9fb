/*
 * Runs the receiving side of the web login against a test server, and once against a closed port.
 * The fixture puts a screen model into the root container; the tests wait until its channel is
 * ready and the server lists its sid, then send a session through WebLoginTransferService or push
 * raw frames through an admin endpoint. Results are read from the navigator, the toast singleton,
 * the opened session and the stored token. The countdown moves by explicit tick() calls, so its
 * steps can be counted exactly.
 */
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/auth/web_login/web_login_box.h"
#include "app/core/auth/web_login/web_login_hand_over.h"
#include "app/core/auth/web_login/web_login_qr_payload.h"
#include "app/core/auth/web_login/web_login_transfer_service.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/provider_scope.h"
#include "app/features/web_login/web_login_screen_model.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>
#include <QTcpServer>

namespace sorvantik {
namespace {

// A receiving screen's view-model in the device's root container, ticking only when the test
// says so; and a signed-in sender of the same account on its own.
class WebLoginReceiverTest : public test::SignInTest
{
protected:
    void SetUp() override
    {
        test::SignInTest::SetUp();
        // The toast controller is one instance for the whole process. A message left by an earlier
        // test would end the waits for a non-empty toast at once.
        ToastController::instance().dismiss();
    }
    void TearDown() override
    {
        // The model points to the scope and the scope to the root container, so they go in the
        // reverse order of startReceiver(), before the base fixture is torn down.
        m_receiver.reset();
        m_scope.reset();
        test::SignInTest::TearDown();
    }

    WebLoginScreenModel& startReceiver()
    {
        m_scope = std::make_unique<ProviderScope>();
        m_scope->setContainer(&root());
        m_receiver = std::make_unique<WebLoginScreenModel>();
        m_receiver->setScope(m_scope.get());
        // With an hour between its own ticks the model's timer stays out of the test, and the
        // countdown changes only when tick() is called.
        m_receiver->setTickInterval(std::chrono::hours(1));
        // No QML engine builds this model, so the call that an engine makes once the properties
        // are set is made by hand. Scope and interval have to be in place before it.
        m_receiver->componentComplete();
        return *m_receiver;
    }
    bool receiverRegistered(const QString& sid) const
    {
        const nlohmann::ordered_json listed = server().adminOk("GET", QStringLiteral("/admin/weblogin"));
        for (const auto& registered : listed["sids"]) {
            if (registered.get<std::string>() == sid.toStdString()) {
                return true;
            }
        }
        return false;
    }
    // Waits until the receiver's socket stands and the server knows it.
    void awaitReady(WebLoginScreenModel& receiver)
    {
        // Two waits, since the client can report "ready" before the server lists the sid, and a
        // frame pushed in between might find no receiver.
        ASSERT_TRUE(test::waitUntil([&] { return receiver.channelState() == QLatin1String("ready"); }, 10000));
        const QString sid = receiver.sid();
        ASSERT_TRUE(test::waitUntil([&] { return receiverRegistered(sid); }, 10000));
    }
    void sendFrame(const QString& sid, const nlohmann::ordered_json& frame)
    {
        // The frame is dumped to a string first and travels as the value of "text", JSON within
        // JSON, so the receiver gets exactly this text, malformed fields included.
        server().adminOk("POST", QStringLiteral("/admin/weblogin/") + sid + QStringLiteral("/send"),
                         {{"text", frame.dump()}});
    }
    QString toastText() const
    {
        // Without a toast this gives an empty string, which the waits below read as "nothing shown
        // yet".
        const auto& current = ToastController::instance().current();
        return current ? current->message : QString();
    }
    void runTicks(WebLoginScreenModel& receiver, int count)
    {
        // One call stands for one second of the countdown: 30 calls take it from 60 to 30.
        for (int i = 0; i < count; ++i) {
            receiver.tick();
        }
    }

    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<WebLoginScreenModel> m_receiver;
};

TEST_F(WebLoginReceiverTest, ASignedInSenderHandsItsSessionToTheReceiverWhichGoesToTheDashboard)
{
    addAccountWithKeys(test::kTeacherEmail,
                       QStringLiteral("abandon ability able about above absent absorb abstract "
                                      "absurd abuse access accident"),
                       true);
    test::AccountClient sender(server());
    sender.signIn(test::kTeacherEmail, test::kTeacherPassword, QStringLiteral("handy-1"));
    // The sender's session is reduced to a data key and a signed-in client, held in a container
    // apart from the receiver's root.
    Container senderSession({dekProvider.overrideWithValue(test::sessionKeyOf(m_dekBase64)),
                             apiClientProvider.overrideWithValue(sender.client)});

    WebLoginScreenModel& receiver = startReceiver();
    EXPECT_EQ(receiver.channelState(), QStringLiteral("connecting"));
    EXPECT_TRUE(receiver.showsLoading());
    awaitReady(receiver);
    EXPECT_FALSE(receiver.qrSource().isEmpty());
    // The text behind the code parses back to the sid and the Base64 of the public key, which is
    // all a sender learns about this receiver.
    EXPECT_EQ(parseWebLoginQr(receiver.payloadText()),
              (WebLoginQrPayload{receiver.sid(), QString::fromLatin1(receiver.publicKey().toBase64())}));

    // This returns when the sender is done. The receiver opens its session on its own time, so the
    // navigation is waited for separately.
    test::waitFor(WebLoginTransferService(senderSession).transfer(receiver.publicKey(), receiver.sid()));
    ASSERT_TRUE(test::waitUntil([&] { return navigator->locations.contains(QStringLiteral("/dashboard")); }, 10000))
        << toastText().toStdString() << authErrorText().toStdString();
    EXPECT_TRUE(receiver.handedOver());
    ASSERT_TRUE(openSession());
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), m_dekBase64);
    const std::optional<QString> browserToken = item("jwt_token");
    ASSERT_TRUE(browserToken);

    // The server saw only ciphertext: neither the data key nor the browser's token is in its log.
    const std::string log = server().adminOk("GET", QStringLiteral("/admin/requests?since=0")).dump();
    EXPECT_EQ(log.find(m_dekBase64.toStdString()), std::string::npos);
    EXPECT_EQ(log.find(browserToken->toStdString()), std::string::npos);

    // Renewals after the hand-over keep the hand-over page.
    runTicks(receiver, 62);
    EXPECT_TRUE(receiver.handedOver());
}

TEST_F(WebLoginReceiverTest, OneCodeTakesOneHandOverAndASecondSenderChangesNothing)
{
    const QString words = QStringLiteral("abandon ability able about above absent absorb abstract "
                                         "absurd abuse access accident");
    addAccountWithKeys(QStringLiteral("fremd@schule.de"), words, true);
    // addAccountWithKeys() leaves the new account's data key in m_dekBase64. The first key is
    // copied here before the second call replaces it.
    const QString otherDek = m_dekBase64;
    addAccountWithKeys(test::kTeacherEmail, words, true);
    test::AccountClient teacher(server());
    teacher.signIn(test::kTeacherEmail, test::kTeacherPassword, QStringLiteral("handy-1"));
    test::AccountClient other(server());
    other.signIn(QStringLiteral("fremd@schule.de"), test::kTeacherPassword, QStringLiteral("handy-2"));
    Container teacherSession({dekProvider.overrideWithValue(test::sessionKeyOf(m_dekBase64)),
                              apiClientProvider.overrideWithValue(teacher.client)});
    Container otherSession({dekProvider.overrideWithValue(test::sessionKeyOf(otherDek)),
                            apiClientProvider.overrideWithValue(other.client)});

    WebLoginScreenModel& receiver = startReceiver();
    awaitReady(receiver);
    const QString sid = receiver.sid();
    // Sid and key are kept in locals because the model drops its key pair once it has taken a
    // hand-over, and both are needed afterwards for the second sender and the forged frame.
    const QByteArray publicKey = receiver.publicKey();
    test::waitFor(WebLoginTransferService(teacherSession).transfer(publicKey, sid));
    // The second sender comes while the first session is still being established, or after.
    try {
        // Both outcomes are accepted here, a refusal or a submit that goes through. What counts is
        // checked below: the first session stays. An exception other than AppError still fails the
        // test.
        test::waitFor(WebLoginTransferService(otherSession).transfer(publicKey, sid));
    } catch (const AppError&) {
        // The code's channel is gone: the server has nobody to hand it to.
    }
    ASSERT_TRUE(test::waitUntil([&] { return navigator->locations.contains(QStringLiteral("/dashboard")); }, 10000))
        << toastText().toStdString() << authErrorText().toStdString();
    const std::optional<QString> browserToken = item("jwt_token");
    ASSERT_TRUE(browserToken);

    // A hand-over straight through the relay, sealed to the code's key, is not read either.
    const WebLoginHandOver forged{otherDek, QStringLiteral("fremdes-token")};
    const WebLoginSealed sealed = WebLoginBox::seal(forged.encode().bytes(), publicKey);
    // By now the server may have dropped the sid, and then there is no receiver left to push a
    // frame to.
    if (receiverRegistered(sid)) {
        sendFrame(sid, {{"status", "success"},
                        {"encrypted_payload", sealed.wire.toBase64().toStdString()},
                        {"ephemeral_public_key", sealed.senderPublicKey.toBase64().toStdString()}});
    }
    // That nothing happens cannot be waited for, so a fixed pause gives the frame time to arrive
    // before the state is compared.
    test::waitFor(QCoro::sleepFor(std::chrono::milliseconds(200)));

    ASSERT_TRUE(openSession());
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), m_dekBase64);
    EXPECT_EQ(item("jwt_token"), browserToken);
    // A second accepted hand-over would have added another entry, even if key and token had ended
    // up the same.
    EXPECT_EQ(navigator->locations.count(QStringLiteral("/dashboard")), 1);
    // Timer, channel and key pair went with the hand-over.
    EXPECT_TRUE(receiver.publicKey().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return !receiverRegistered(sid); }, 10000));
    // A manual reconnect and a run past zero are the two ways to a new session. After a hand-over
    // neither may start one, so the sid stays and the key stays empty.
    receiver.reconnect();
    runTicks(receiver, 62);
    EXPECT_EQ(receiver.sid(), sid);
    EXPECT_TRUE(receiver.publicKey().isEmpty());
}

TEST_F(WebLoginReceiverTest, AFrameOfAnotherStatusChangesNothingAndOneThatDoesNotOpenLeavesTheCodeUsable)
{
    WebLoginScreenModel& receiver = startReceiver();
    awaitReady(receiver);
    const QString sid = receiver.sid();
    const QString payload = receiver.payloadText();

    // Sealed to a key pair whose private half is thrown away on the spot, so the receiver holds
    // nothing that could open it.
    const WebLoginSealed foreign = WebLoginBox::seal("{}", X25519::generateKeyPair().publicKey);
    sendFrame(sid, {{"status", "pending"},
                    {"encrypted_payload", foreign.wire.toBase64().toStdString()},
                    {"ephemeral_public_key", foreign.senderPublicKey.toBase64().toStdString()}});
    // A success frame without payload or sender key: the fields have to be looked for, not
    // assumed.
    sendFrame(sid, {{"status", "success"}});
    sendFrame(sid, {{"status", "success"},
                    {"encrypted_payload", foreign.wire.toBase64().toStdString()},
                    {"ephemeral_public_key", foreign.senderPublicKey.toBase64().toStdString()}});
    ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }, 10000));
    EXPECT_EQ(toastText(), QStringLiteral("Login-Übernahme fehlgeschlagen. Unerwarteter Fehler."));
    // A failed hand-over does not use up the code: channel, sid and key stay as they were, so a
    // sender can try again with the code already on screen.
    EXPECT_FALSE(receiver.handedOver());
    EXPECT_EQ(receiver.channelState(), QStringLiteral("ready"));
    EXPECT_EQ(receiver.payloadText(), payload);
    EXPECT_TRUE(navigator->locations.isEmpty());

    // A payload in bad Base64 is described the same way.
    ToastController::instance().dismiss();
    sendFrame(sid, {{"status", "success"}, {"encrypted_payload", "kein base64!"}, {"ephemeral_public_key", "x"}});
    // The previous toast was dismissed before sending. As the wording is the same, this is what
    // shows that the text belongs to this frame.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }, 10000));
    EXPECT_EQ(toastText(), QStringLiteral("Login-Übernahme fehlgeschlagen. Unerwarteter Fehler."));

    // A frame sealed to this key pair still opens; content that is no hand-over is reported alike.
    ToastController::instance().dismiss();
    const WebLoginSealed wrongContent = WebLoginBox::seal("kein JSON", receiver.publicKey());
    sendFrame(sid, {{"status", "success"},
                    {"encrypted_payload", wrongContent.wire.toBase64().toStdString()},
                    {"ephemeral_public_key", wrongContent.senderPublicKey.toBase64().toStdString()}});
    ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }, 10000));
    EXPECT_EQ(toastText(), QStringLiteral("Login-Übernahme fehlgeschlagen. Unerwarteter Fehler."));
}

TEST(WebLoginOfflineTest, WithoutAServerTheCodeIsGoneUntilTheNextSessionStartsAtZero)
{
    // A port that nobody listens on.
    QTcpServer probe;
    // The system picks a free port, and closing the probe leaves that number with no listener, so
    // connecting to it is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Container root({apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
        nullptr, nullptr, nullptr, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))))});
    ProviderScope scope;
    scope.setContainer(&root);
    // Declared after the container and the scope, so it is destroyed before the two it points to.
    WebLoginScreenModel receiver;
    receiver.setScope(&scope);
    receiver.setTickInterval(std::chrono::hours(1));
    receiver.componentComplete();
    const auto runTicks = [&receiver](int count) {
        for (int i = 0; i < count; ++i) {
            receiver.tick();
        }
    };
    EXPECT_TRUE(receiver.showsLoading());
    ASSERT_TRUE(test::waitUntil([&] { return receiver.channelState() == QLatin1String("gone"); }, 10000));
    EXPECT_FALSE(receiver.showsLoading());
    const QString firstSid = receiver.sid();

    runTicks(30);
    // 60 - 30 = 30, which is not urgent yet; at 10 further down it is.
    EXPECT_EQ(receiver.countdown(), 30);
    EXPECT_FALSE(receiver.countdownUrgent());
    // "Erneut verbinden" at 30 s: a new session at once, the countdown runs on.
    const QByteArray firstKey = receiver.publicKey();
    receiver.reconnect();
    EXPECT_EQ(receiver.channelState(), QStringLiteral("connecting"));
    EXPECT_NE(receiver.sid(), firstSid);
    // A new session replaces both halves of the code, sid and key pair, so a code photographed
    // earlier no longer matches this screen.
    EXPECT_NE(receiver.publicKey(), firstKey);
    EXPECT_EQ(receiver.countdown(), 30);
    ASSERT_TRUE(test::waitUntil([&] { return receiver.channelState() == QLatin1String("gone"); }, 10000));

    runTicks(20);
    EXPECT_EQ(receiver.countdown(), 10);
    EXPECT_TRUE(receiver.countdownUrgent());
    EXPECT_EQ(receiver.countdownText(), QStringLiteral("10 s"));
    runTicks(10);
    EXPECT_EQ(receiver.countdown(), 0);
    // Taken at zero: the countdown rests on 0 for one tick, and only the next one renews and sets
    // it back to 60. A full round is therefore 61 ticks.
    const QString beforeRenewal = receiver.sid();
    // The tick after zero starts the next attempt.
    receiver.tick();
    EXPECT_EQ(receiver.countdown(), 60);
    EXPECT_NE(receiver.sid(), beforeRenewal);
    EXPECT_EQ(receiver.channelState(), QStringLiteral("connecting"));
    ASSERT_TRUE(test::waitUntil([&] { return receiver.channelState() == QLatin1String("gone"); }, 10000));
}

}  // namespace
}  // namespace sorvantik
