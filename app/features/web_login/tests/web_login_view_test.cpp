/*
 * Drives the two web login screens as loaded QML. show() loads a screen inside a ProviderScope and
 * then gives the scope a container with a test channel factory, transfer port, navigator,
 * lifecycle and storage. The tests act from outside, by emitting channel signals, ticking the
 * screen's model or clicking items by name, and check what is visible, what it says and where the
 * navigator went.
 */
#include "app/core/auth/lock_providers.h"
#include "app/core/auth/web_login/web_login_box.h"
#include "app/core/auth/web_login/web_login_channel_factory.h"
#include "app/core/auth/web_login/web_login_fingerprint.h"
#include "app/core/auth/web_login/web_login_providers.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/features/web_login/web_login_scanner_model.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/features/web_login/web_login_screen_model.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <nlohmann/json.hpp>

#include <QClipboard>
#include <memory>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A receiver channel the test drives.
class WebLoginViewChannel final : public WebLoginChannel
{
public:
    // Records the call and emits nothing, so a close by the screen stays distinct from end(),
    // which plays the server closing the stream.
    void close() override { *closedByScreen = true; }
    void connect() { Q_EMIT connected(); }
    void fail() { Q_EMIT failed(QStringLiteral("Verbindung abgelehnt")); }
    void deliver(const QString& text) { Q_EMIT textMessage(text); }
    void end() { Q_EMIT closed(); }
    // Outlives the channel: the screen drops a channel it has closed.
    std::shared_ptr<bool> closedByScreen = std::make_shared<bool>(false);
};

// A transfer that succeeds once the test says so.
class WebLoginViewTransfer final : public IWebLoginTransfer
{
public:
    QCoro::Task<void> transfer(QByteArray recipientPublicKey, QString sid) override
    {
        // Completes without suspending, so success follows the recorded call with no further step
        // by the test.
        calls.append(qMakePair(recipientPublicKey, sid));
        co_return;
    }
    QList<QPair<QByteArray, QString>> calls;
};

// The scope is the root item, so show() and TearDown() can cast qml.root() to it, and "screen" is
// the name by which model() finds the screen.
const QByteArray kReceiverScreen = R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.WebLogin
ProviderScope {
    WebLoginScreen { objectName: "screen"; anchors.fill: parent }
}
)";

const QByteArray kScannerScreen = R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.WebLogin
ProviderScope {
    WebLoginScannerScreen { objectName: "screen"; anchors.fill: parent }
}
)";

class WebLoginViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ToastController::instance().dismiss(); }
    void TearDown() override
    {
        // The container is declared after the view and is therefore destroyed before it. The scope
        // has to let go of it here, while both still exist. The root is checked because loading
        // may have failed.
        if (auto* scope = qml.root() ? qobject_cast<ProviderScope*>(qml.root()) : nullptr) {
            scope->setContainer(nullptr);
        }
    }
    void show(const QByteArray& source)
    {
        root = std::make_unique<Container>(std::vector<Override>{
            apiClientProvider.overrideWithValue(
                std::make_shared<ApiClient>(nullptr, nullptr, nullptr, QUrl(QStringLiteral("http://127.0.0.1:9")))),
            webLoginChannelFactoryProvider.overrideWithValue(
                std::make_shared<WebLoginChannelFactory>([this](const QUrl& address) {
                    addresses.append(address);
                    // Pointer and flag are noted before ownership goes to the screen. The pointer
                    // is good only while the screen keeps that channel; the shared flag can be
                    // read afterwards too.
                    auto channel = std::make_unique<WebLoginViewChannel>();
                    channels.append(channel.get());
                    closings.append(channel->closedByScreen);
                    return std::unique_ptr<WebLoginChannel>(std::move(channel));
                })),
            navigatorProvider.overrideWithValue(std::shared_ptr<INavigator>(navigator)),
            // The hand-over's session establishment finds no server here and fails.
            secureStorageProvider.overrideWithValue(
                std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>())),
            appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
            openSessionContainerProvider.overrideWithValue(std::make_shared<Container>(std::vector<Override>{
                webLoginTransferPortProvider.overrideWithValue(std::shared_ptr<IWebLoginTransfer>(transfer))})),
        });
        ASSERT_TRUE(qml.load(source));
        // Only with the container does the screen get what it needs to open its first channel, so
        // a test finds one entry in channels as soon as show() returns.
        qobject_cast<ProviderScope*>(qml.root())->setContainer(root.get());
    }
    // Searches the whole window, so items of an opened dialog are found as well. The result is
    // null until the item exists, which some waits below rely on.
    QQuickItem* item(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    template<typename T>
    T* model()
    {
        // The model is created by the screen's QML and reached through its "model" property. The
        // cast gives null if it has another type.
        return qobject_cast<T*>(item("screen")->property("model").value<QObject*>());
    }
    QString toastText() const
    {
        const auto& current = ToastController::instance().current();
        return current ? current->message : QString();
    }

    test::QmlView qml{QSize(700, 900)};
    std::unique_ptr<Container> root;
    QList<QUrl> addresses;
    QList<WebLoginViewChannel*> channels;
    QList<std::shared_ptr<bool>> closings;
    std::shared_ptr<test::FakeNavigator> navigator = std::make_shared<test::FakeNavigator>();
    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::shared_ptr<WebLoginViewTransfer> transfer = std::make_shared<WebLoginViewTransfer>();
};

TEST_F(WebLoginViewTest, TheReceivingScreenShowsLoadingThenTheCodeItsBarAndItsFingerprint)
{
    show(kReceiverScreen);
    auto* screen = model<WebLoginScreenModel>();
    ASSERT_NE(screen, nullptr);
    // Possible only now, since the QML has created the model. An hour between ticks leaves the
    // countdown to the loop below.
    screen->setTickInterval(std::chrono::hours(1));
    ASSERT_EQ(channels.size(), 1);
    // The channel's address comes from the API client's base address: same host and port, http
    // turned into ws, and the sid as the last part of the path.
    EXPECT_EQ(addresses[0], QUrl(QStringLiteral("ws://127.0.0.1:9/auth/web-login/ws/") + screen->sid()));
    qml.render();
    EXPECT_TRUE(item("webLoginLoading")->isVisible());
    EXPECT_FALSE(item("webLoginContent")->isVisible());

    channels[0]->connect();
    qml.render();
    EXPECT_FALSE(item("webLoginLoading")->isVisible());
    EXPECT_TRUE(item("webLoginHeading")->isVisible());
    QQuickItem* qr = item("webLoginQr");
    ASSERT_TRUE(qr->isVisible());
    EXPECT_EQ(qr->width(), 250);
    // The image need not be ready after the first render, so its status is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return qr->property("status").toInt() == 1; }));  // Image.Ready
    EXPECT_EQ(item("webLoginFingerprint")->property("text").toString(), webLoginFingerprint(screen->publicKey()));
    EXPECT_EQ(item("webLoginCountdownText")->property("text").toString(), QStringLiteral("60 s"));
    EXPECT_FALSE(item("webLoginGone")->isVisible());

    QQuickItem* bar = item("webLoginCountdownBar");
    // Read at 60 s for comparison. After 50 ticks the countdown is at 10 s, which counts as
    // urgent, and the bar must have changed colour.
    const QColor calm = bar->property("color").value<QColor>();
    for (int i = 0; i < 50; ++i) {
        screen->tick();
    }
    EXPECT_EQ(item("webLoginCountdownText")->property("text").toString(), QStringLiteral("10 s"));
    EXPECT_NE(bar->property("color").value<QColor>(), calm);

    test::click(item("webLoginCopy"));
    // Copying gives the same text that the QR code holds, so the pasted way and the scanned way
    // hand the app the same payload.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->payloadText());
    EXPECT_EQ(toastText(),
              QStringLiteral("Verbindungscode kopiert – in der App unter „Im Browser anmelden“ einfügen."));

    // The server ends the stream: the code is gone until the next session.
    channels[0]->end();
    qml.render();
    EXPECT_EQ(screen->channelState(), QStringLiteral("gone"));
    EXPECT_TRUE(item("webLoginGone")->isVisible());
    EXPECT_FALSE(item("webLoginQr")->isVisible());
}

TEST_F(WebLoginViewTest, TheGonePanelReconnectsAndAHandOverShowsItsPageAndGoesToTheDashboard)
{
    show(kReceiverScreen);
    auto* screen = model<WebLoginScreenModel>();
    screen->setTickInterval(std::chrono::hours(1));
    // The channel fails before it ever connected, so the screen goes from loading straight to the
    // gone panel.
    channels[0]->fail();
    qml.render();
    ASSERT_TRUE(item("webLoginGone")->isVisible());
    EXPECT_FALSE(item("webLoginQr")->isVisible());
    // The countdown stays in view without a code, since it still runs towards the next automatic
    // session.
    EXPECT_TRUE(item("webLoginCountdown")->isVisible());
    const QString firstSid = screen->sid();

    // Looked up below the gone panel and not in the whole window, because the action's name is a
    // general one that other empty states could share.
    test::click(test::findItem(item("webLoginGone"), QStringLiteral("emptyStateAction")));
    ASSERT_EQ(channels.size(), 2);
    // Reconnecting closes the old channel. The flag is asked and not the channel, which may be
    // destroyed by now.
    EXPECT_TRUE(*closings[0]);
    EXPECT_NE(screen->sid(), firstSid);
    channels[1]->connect();
    qml.render();
    EXPECT_TRUE(item("webLoginQr")->isVisible());

    // A sealed session for this screen's key: the hand-over page, then the dashboard (where
    // the redirect decides, since this container cannot open a session).
    const WebLoginSealed sealed = WebLoginBox::seal(R"({"dek":"a2V5","auth_token":"eyJ.t.s"})", screen->publicKey());
    channels[1]->deliver(QString::fromStdString(
        nlohmann::ordered_json{{"status", "success"},
                               {"encrypted_payload", sealed.wire.toBase64().toStdString()},
                               {"ephemeral_public_key", sealed.senderPublicKey.toBase64().toStdString()}}
            .dump()));
    // Compared with the whole list, so any other navigation before or beside the dashboard would
    // keep this wait from succeeding.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->locations == QStringList{QStringLiteral("/dashboard")}; }));
    qml.render();
    // The hand-over page replaces both the code and the loading view, and stays although no
    // session can be opened here.
    EXPECT_TRUE(item("webLoginHandedOver")->isVisible());
    EXPECT_FALSE(item("webLoginQr")->isVisible());
    EXPECT_FALSE(item("webLoginLoading")->isVisible());
}

TEST_F(WebLoginViewTest, TheScannerTakesAPastedCodeAndTransfersAfterTheConfirmation)
{
    show(kScannerScreen);
    auto* scanner = model<WebLoginScannerModel>();
    ASSERT_NE(scanner, nullptr);
    qml.render();
    // No camera is handed to the model in this test, so the screen offers pasting instead and
    // carries the shorter title.
    EXPECT_TRUE(item("webLoginScannerNoCamera")->isVisible());
    EXPECT_EQ(item("webLoginScannerTitle")->property("text").toString(), QStringLiteral("Web-Login"));
    EXPECT_FALSE(item("webLoginScannerBusy")->isVisible());

    test::click(item("webLoginScannerPaste"));
    // The field belongs to a dialog that appears after the click, so it is polled for until it
    // exists.
    ASSERT_TRUE(test::waitUntil([&] { return item("webLoginCodeField") != nullptr; }));
    const QByteArray publicKey = X25519::generateKeyPair().publicKey;
    const QString sid = QStringLiteral("5d1c2b3a-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    // The blanks around the JSON are deliberate: text copied by hand often brings some along, and
    // the code must still be accepted.
    item("webLoginCodeField")
        ->setProperty(
            "text",
            QStringLiteral(R"( {"sid":"%1","pubKey":"%2"} )").arg(sid, QString::fromLatin1(publicKey.toBase64())));
    test::click(item("webLoginCodeLink"));

    ASSERT_TRUE(test::waitUntil([&] { return item("webLoginConfirmAccept") != nullptr; }));
    qml.render();
    // Busy already holds while the question is open, not just during the transfer.
    EXPECT_TRUE(item("webLoginScannerBusy")->isVisible());
    // The dialog shows the fingerprint of the pasted key, computed by the same function as on the
    // receiving screen, so the user can compare the two before accepting.
    EXPECT_EQ(item("webLoginConfirmFingerprint")->property("text").toString(), webLoginFingerprint(publicKey));
    test::click(item("webLoginConfirmAccept"));
    ASSERT_TRUE(test::waitUntil([&] { return transfer->calls.size() == 1; }));
    // Key and sid arrive exactly as they stood in the code, with the Base64 decoded and the
    // surrounding blanks gone.
    EXPECT_EQ(transfer->calls[0], qMakePair(publicKey, sid));
    ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Im Browser angemeldet."));
}

}  // namespace
}  // namespace sorvantik
