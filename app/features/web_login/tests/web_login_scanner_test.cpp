/*
 * Tests the scanning side of the web login with a fake camera and without a dialog. The camera
 * emits detected texts, one gate holds the confirmation and another the transfer, so a test
 * decides when the model takes its next step. Control runs from a detection or submitCode() to the
 * fingerprint question, on to the transfer port found in the open session's container, and ends in
 * a toast and closeRequested. The server-backed suite leaves that port as it is and checks the
 * toast for different causes of failure.
 */
#include "app/core/auth/web_login/web_login_fingerprint.h"
#include "app/core/auth/web_login/web_login_providers.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/features/web_login/web_login_scanner_model.h"
#include "packages/crypto/primitives/x25519.h"
#include "tests/support/account_client.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/wait_until.h"

#include <QAction>
#include <QCoroSignal>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString kScanSid = QStringLiteral("3f2b8c4d-1e5a-4b6c-8d7e-9f0a1b2c3d4e");

// A camera that counts how often it was started and stopped.
class WebLoginFakeCamera final : public QrCameraScanner
{
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    bool isInitialized() const override { return initialized; }
    bool permissionDenied() const override { return denied; }
    // A directly connected receiver runs inside this call, so the tests can check the model on the
    // very next line.
    void capture(const QStringList& texts) { Q_EMIT detected(texts); }

    int starts = 0;
    int stops = 0;
    // These two are set by the tests: a camera that is not set up, or has no permission, must be
    // neither started nor stopped by the lifecycle.
    bool initialized = true;
    bool denied = false;
};

// Holds a step until the test lets it go.
class WebLoginGate
{
public:
    // Suspends until open() fires the signal, then returns the answer stored there. An open() with
    // nobody waiting is not saved up: the next wait() suspends all the same.
    QCoro::Task<bool> wait()
    {
        ++waits;
        auto opened = qCoro(&m_signal, &QAction::triggered);
        co_await std::move(opened);
        co_return m_answer;
    }
    void open(bool answer)
    {
        // The answer has to be stored before the trigger, because a waiter may resume inside
        // trigger() and read it there.
        m_answer = answer;
        m_signal.trigger();
    }

    int waits = 0;

private:
    // A public signal: QCoro passes a private signal\'s tag argument as a null reference.
    QAction m_signal;
    bool m_answer = false;
};

// A transfer port the test ends.
class WebLoginGatedTransfer final : public IWebLoginTransfer
{
public:
    QCoro::Task<void> transfer(QByteArray recipientPublicKey, QString sid) override
    {
        // Recorded before suspending, so a test can see that the transfer has begun while it still
        // hangs. The gate's answer is not used: opening it with either value ends the transfer as
        // a success.
        calls.append({recipientPublicKey, sid});
        auto waiting = gate.wait();
        co_await std::move(waiting);
    }
    QList<QPair<QByteArray, QString>> calls;
    WebLoginGate gate;
};

QString payloadFor(const QByteArray& publicKey, const QString& sid = kScanSid)
{
    return QStringLiteral(R"({"sid":"%1","pubKey":"%2"})").arg(sid, QString::fromLatin1(publicKey.toBase64()));
}

QString toastText()
{
    const auto& current = ToastController::instance().current();
    return current ? current->message : QString();
}

class WebLoginScannerTest : public ::testing::Test
{
protected:
    void SetUp() override { ToastController::instance().dismiss(); }
    void TearDown() override
    {
        // Torn down from the user to the used: the model points to the scope, the scope to the
        // container. The camera belongs to the model, so the raw camera pointer must not be used
        // after this.
        m_model.reset();
        m_scope.reset();
        m_root.reset();
    }

    // The scanner in a root container whose open session hands over through `session`.
    WebLoginScannerModel& start(std::shared_ptr<Container> session, bool withCamera = true)
    {
        m_session = std::move(session);
        // The model finds the session's container through the root one. Tests put either a gated
        // transfer or a client with a data key into it.
        m_root = std::make_unique<Container>(
            std::vector<Override>{appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
                                  openSessionContainerProvider.overrideWithValue(m_session)});
        m_scope = std::make_unique<ProviderScope>();
        m_scope->setContainer(m_root.get());
        m_model = std::make_unique<WebLoginScannerModel>();
        m_model->setScope(m_scope.get());
        // Stands in for the confirmation dialog: it notes the fingerprint it was asked about and
        // lets the gate give the answer.
        m_model->setConfirmation([this](QObject*, QString fingerprint) {
            asked.append(fingerprint);
            return confirmation.wait();
        });
        if (withCamera) {
            auto owned = std::make_unique<WebLoginFakeCamera>();
            // The raw pointer is taken before ownership moves to the model, and is how the tests
            // go on reaching the camera.
            camera = owned.get();
            // Handing over the camera also starts it: a test finds starts == 1 as soon as start()
            // returns.
            m_model->setScanner(std::move(owned));
        }
        QObject::connect(m_model.get(), &WebLoginScannerModel::closeRequested, [this] { ++closes; });
        return *m_model;
    }
    std::shared_ptr<Container> gatedSession()
    {
        return std::make_shared<Container>(std::vector<Override>{
            webLoginTransferPortProvider.overrideWithValue(std::shared_ptr<IWebLoginTransfer>(transfer))});
    }

    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::shared_ptr<WebLoginGatedTransfer> transfer = std::make_shared<WebLoginGatedTransfer>();
    WebLoginFakeCamera* camera = nullptr;
    WebLoginGate confirmation;
    QStringList asked;
    int closes = 0;
    std::shared_ptr<Container> m_session;
    std::unique_ptr<Container> m_root;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<WebLoginScannerModel> m_model;
};

TEST_F(WebLoginScannerTest, ADetectionDuringTheConfirmationIsIgnoredAndDecliningResumesScanning)
{
    WebLoginScannerModel& model = start(gatedSession());
    EXPECT_TRUE(model.hasCamera());
    EXPECT_EQ(model.title(), QStringLiteral("Web-Login Scanner"));
    EXPECT_EQ(camera->starts, 1);
    const QByteArray publicKey = X25519::generateKeyPair().publicKey;

    // Captures without a readable payload are passed over silently.
    camera->capture({});
    // A readable payload in second place, behind an empty text, starts nothing either.
    camera->capture({QString(), payloadFor(publicKey)});
    camera->capture({QStringLiteral("https://example.org")});
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(toastText().isEmpty());

    camera->capture({payloadFor(publicKey)});
    EXPECT_TRUE(model.busy());
    // The camera is stopped as soon as a code is taken, before the question is answered.
    EXPECT_EQ(camera->stops, 1);
    EXPECT_EQ(asked, QStringList{webLoginFingerprint(publicKey)});
    EXPECT_EQ(model.fingerprint(), webLoginFingerprint(publicKey));
    // While one code is being confirmed, neither another detection nor a pasted code may replace
    // it. Otherwise the user could approve one fingerprint and hand the session to a different
    // key.
    camera->capture({payloadFor(X25519::generateKeyPair().publicKey)});
    model.submitCode(payloadFor(publicKey));
    EXPECT_EQ(asked.size(), 1);

    confirmation.open(false);
    ASSERT_TRUE(test::waitUntil([&] { return !model.busy(); }));
    // Declining starts the camera again, so the count goes from 1 to 2, and nothing has reached
    // the transfer port.
    EXPECT_EQ(camera->starts, 2);
    EXPECT_TRUE(transfer->calls.isEmpty());

    // The same code can be scanned again, and confirmed.
    camera->capture({payloadFor(publicKey)});
    EXPECT_EQ(asked.size(), 2);
    confirmation.open(true);
    ASSERT_TRUE(test::waitUntil([&] { return transfer->calls.size() == 1; }));
    // The port gets the key as raw bytes, already decoded from the Base64 in the code.
    EXPECT_EQ(transfer->calls[0], qMakePair(publicKey, kScanSid));
    EXPECT_TRUE(model.busy());
    transfer->gate.open(true);
    ASSERT_TRUE(test::waitUntil([&] { return closes == 1; }));
    EXPECT_EQ(toastText(), QStringLiteral("Im Browser angemeldet."));
    // Success, unlike declining or a failure, does not clear busy, so no further code is taken
    // while the screen is closing.
    EXPECT_TRUE(model.busy());
}

TEST_F(WebLoginScannerTest, TheLifecycleStartsTheCameraOnlyWhileIdleAndStopsItWhenInactive)
{
    WebLoginScannerModel& model = start(gatedSession());
    lifecycle->set(AppLifecycleState::inactive);
    EXPECT_EQ(camera->stops, 1);
    lifecycle->set(AppLifecycleState::hidden);
    // Going from inactive to hidden does not stop the camera a second time.
    EXPECT_EQ(camera->stops, 1);
    lifecycle->set(AppLifecycleState::resumed);
    EXPECT_EQ(camera->starts, 2);

    camera->capture({payloadFor(X25519::generateKeyPair().publicKey)});
    confirmation.open(true);
    ASSERT_TRUE(test::waitUntil([&] { return transfer->calls.size() == 1; }));
    const int startsBefore = camera->starts;
    lifecycle->set(AppLifecycleState::inactive);
    lifecycle->set(AppLifecycleState::resumed);
    // With a transfer under way the camera was stopped on purpose, and coming back to the
    // foreground must not start it again.
    EXPECT_EQ(camera->starts, startsBefore);
    EXPECT_TRUE(model.busy());
    transfer->gate.open(true);
    ASSERT_TRUE(test::waitUntil([&] { return closes == 1; }));

    // A camera without permission, or not set up yet, is left alone.
    for (const bool denied : {true, false}) {
        // One loop variable sets both flags: the first pass has a camera that is set up but
        // denied, the second one that is not denied but not set up. The two conditions thus come
        // one at a time.
        camera->denied = denied;
        camera->initialized = denied;
        const int starts = camera->starts;
        const int stops = camera->stops;
        lifecycle->set(AppLifecycleState::inactive);
        lifecycle->set(AppLifecycleState::resumed);
        EXPECT_EQ(camera->starts, starts);
        EXPECT_EQ(camera->stops, stops);
    }
}

TEST_F(WebLoginScannerTest, PastedCodesThatAreIncompleteOrCarryNoKeyAreReported)
{
    WebLoginScannerModel& model = start(gatedSession(), false);
    EXPECT_FALSE(model.hasCamera());
    EXPECT_EQ(model.title(), QStringLiteral("Web-Login"));

    // Well-formed JSON with both fields, but the sid is a path and no id. It is refused while
    // parsing, so the report is there at once and busy is never seen.
    model.submitCode(QStringLiteral(R"({"sid":"../auth/logout","pubKey":"AAAA"})"));
    EXPECT_EQ(toastText(), QStringLiteral("Das ist kein vollständiger Verbindungscode – bitte den ganzen Code aus "
                                          "dem Browser einfügen."));
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(asked.isEmpty());

    // Here the sid is fine and parsing passes. The key fails later, when it is decoded, which
    // gives the general message and comes before any fingerprint could be asked about.
    model.submitCode(QStringLiteral(R"({"sid":"%1","pubKey":"kein Base64!"})").arg(kScanSid));
    ASSERT_TRUE(test::waitUntil([&] { return !model.busy(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Login-Transfer fehlgeschlagen. Unerwarteter Fehler."));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(transfer->calls.isEmpty());
}

class WebLoginScannerServerTest : public WebLoginScannerTest
{
public:
    // One server serves the whole suite; each case resets it and adds its account anew.
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

TEST_F(WebLoginScannerServerTest, TransferFailuresAreToastedByTheirCauseAndScanningResumes)
{
    struct Case
    {
        const char* name;
        // Runs after the sender has signed in, so a fault set here meets the transfer and not the
        // preparation.
        std::function<void()> arrange;
        bool serverReachable;
        QString toast;
    };
    const nlohmann::ordered_json spawn = {{"path", "/auth/sessions/spawn"}};
    const std::vector<Case> cases = {
        {"spawnRefused",
         [&] {
             s_server->fault(spawn, {{"respond", {{"status", 500}}}});
         },
         true,
         QStringLiteral("Login-Transfer fehlgeschlagen. Die Browser-Anmeldung ist fehlgeschlagen. Bitte versuche es "
                        "in einem Moment erneut.")},
        // Nobody waits for this sid: the server refuses the submit.
        {"submitRefused", [] {}, true, QStringLiteral("Login-Transfer fehlgeschlagen. Unerwarteter Fehler.")},
        {"noConnection", [] {}, false,
         QStringLiteral("Login-Transfer fehlgeschlagen. Keine Verbindung – deine Daten auf diesem Gerät bleiben "
                        "erhalten.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the fixture is renewed by hand: old model gone, old
        // toast dismissed. SetUp() does not touch the close counter, which is why it is reset
        // separately.
        TearDown();
        SetUp();
        closes = 0;
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        test::AccountClient sender(*s_server);
        sender.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        sender.signIn(test::kTeacherEmail, test::kTeacherPassword);
        c.arrange();
        std::shared_ptr<ApiClient> client = sender.client;
        if (!c.serverReachable) {
            // A port that nobody listens on.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            // Signing in needed the server, so only now is the client replaced by one with the
            // same storage and a dead address. The failure then falls into the transfer itself.
            client = std::make_shared<ApiClient>(sender.storage, sender.port, nullptr,
                                                 QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        }
        WebLoginScannerModel& model = start(std::make_shared<Container>(
            std::vector<Override>{dekProvider.overrideWithValue(std::make_shared<const SecretBytes>(QByteArray::fromHex(
                                      "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"))),
                                  apiClientProvider.overrideWithValue(client)}));
        camera->capture({payloadFor(X25519::generateKeyPair().publicKey)});
        confirmation.open(true);
        ASSERT_TRUE(test::waitUntil([&] { return !model.busy(); }, 10000));
        EXPECT_EQ(toastText(), c.toast);
        // Each case has a camera of its own: one start when it is handed over, a second when
        // scanning resumes after the failure.
        EXPECT_EQ(camera->starts, 2);
        EXPECT_EQ(closes, 0);
    }
}

}  // namespace
}  // namespace sorvantik
