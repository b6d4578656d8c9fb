/*
 * Runs the receiving half of the login transfer. Each code consists of a fresh key pair, a fresh
 * session id and a channel opened under that id; the timer or the user replaces all three
 * together. A message on the channel is parsed, opened with the private key and decoded into a
 * token and a key, which the auth controller uses to complete the login before the router goes to
 * the dashboard. The first hand-over that decodes on a shown screen sets m_handedOver, and from
 * then on ticks, reconnects and messages are ignored.
 */
#include "app/features/web_login/web_login_screen_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/auth/web_login/web_login_box.h"
#include "app/core/auth/web_login/web_login_channel_factory.h"
#include "app/core/auth/web_login/web_login_error.h"
#include "app/core/auth/web_login/web_login_fingerprint.h"
#include "app/core/auth/web_login/web_login_hand_over.h"
#include "app/core/auth/web_login/web_login_qr_payload.h"
#include "app/core/auth/web_login/web_login_socket_address.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/mounted.h"
#include "app/features/web_login/web_login_qr_image_provider.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/strict_base64.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// The relay frame's members as bytes; a text that is not Base64 fails by its kind only.
QByteArray decodedMember(const QString& text)
{
    try {
        return decodeBase64Strict(text.toLatin1());
    } catch (const FormatException&) {
        throw WebLoginError(QStringLiteral("Web-Login-Paket ist kein Base64"));
    }
}

}  // namespace

const QString WebLoginScreenModel::kImageProvider = QStringLiteral("webloginqr");

WebLoginScreenModel::WebLoginScreenModel(QObject* parent)
    : ViewModel(parent)
{
    m_timer.setInterval(std::chrono::seconds(1));
    connect(&m_timer, &QTimer::timeout, this, &WebLoginScreenModel::tick);
    // The screen starts once it is complete and its container is there, whichever comes last.
    watch(webLoginChannelFactoryProvider, [this](const std::shared_ptr<WebLoginChannelFactory>&) { maybeStart(); });
}

WebLoginScreenModel::~WebLoginScreenModel()
{
    // The timer stops first, as a tick would build a new session. The channel goes before the key,
    // so no message can arrive for a key that is already wiped.
    m_timer.stop();
    dropChannel();
    wipeKeyPair();
}

void WebLoginScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    // The provider belongs to the engine, which takes ownership, so a second screen on the same
    // engine reuses it. It has to be there before the start below makes qrSource() point to it.
    if (QQmlEngine* engine = qmlEngine(this); engine != nullptr && engine->imageProvider(kImageProvider) == nullptr) {
        engine->addImageProvider(kImageProvider, new WebLoginQrImageProvider);
    }
    m_completed = true;
    maybeStart();
}

void WebLoginScreenModel::maybeStart()
{
    // Called from both sides, completion and container, and passes once both are there. m_started
    // keeps a later change of the channel factory from starting a second time.
    if (m_completed && !m_started && container() != nullptr) {
        m_started = true;
        initSession();
        m_timer.start();
    }
}

void WebLoginScreenModel::setTickInterval(std::chrono::milliseconds interval)
{
    // Changes the length of one countdown step, not the number of steps a code lives.
    m_timer.setInterval(interval);
}

QString WebLoginScreenModel::channelState() const
{
    switch (m_state) {
    case State::connecting:
        return QStringLiteral("connecting");
    case State::ready:
        return QStringLiteral("ready");
    case State::gone:
        return QStringLiteral("gone");
    }
    // A state added without a case above would reach QML as an empty text.
    return {};
}

QString WebLoginScreenModel::payloadText() const
{
    // Empty until the first session exists; qrSource() and copyCode() rely on the same condition.
    return m_sid.isEmpty() ? QString() : webLoginQrText(WebLoginQrPayload{m_sid, m_publicKeyText});
}

QUrl WebLoginScreenModel::qrSource() const
{
    if (m_sid.isEmpty()) {
        return {};
    }
    // Percent-encoding lets the payload's special characters pass through the URL, and the image
    // provider undoes it. A new session id also makes a new URL, so QML loads a new image instead
    // of a cached one.
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(kImageProvider, QString::fromLatin1(QUrl::toPercentEncoding(payloadText()))));
}

QString WebLoginScreenModel::copyGlyph() const
{
    return iconText(materialIcon<"content_copy">());
}

QString WebLoginScreenModel::goneMessage() const
{
    return QStringLiteral("Der QR-Code funktioniert erst wieder, wenn die Verbindung steht – sie wird automatisch "
                          "neu aufgebaut, und der Balken unten zeigt, wann.");
}

QString WebLoginScreenModel::goneGlyph() const
{
    return iconText(materialIcon<"cloud_off">());
}

QString WebLoginScreenModel::reconnectGlyph() const
{
    return iconText(materialIcon<"refresh">());
}

QString WebLoginScreenModel::successGlyph() const
{
    return iconText(materialIcon<"check_circle">());
}

QString WebLoginScreenModel::securityHint() const
{
    return QStringLiteral("Stelle sicher, dass diese Zahlen exakt mit denen in der Smartphone-App übereinstimmen!");
}

bool WebLoginScreenModel::shown() const
{
    return isMounted(this);
}

void WebLoginScreenModel::tick()
{
    if (m_handedOver) {
        return;
    }
    // Zero is still shown for one step. If kCodeSeconds were 60, sixty ticks would count from 60
    // down to 0 and the next one would renew the code and put 60 back.
    if (m_countdown < 1) {
        initSession();
        m_countdown = kCodeSeconds;
    } else {
        --m_countdown;
    }
    Q_EMIT countdownChanged();
}

void WebLoginScreenModel::reconnect()
{
    // The countdown is left as it is, so the new code lives for the rest of the running period.
    if (!m_handedOver) {
        initSession();
    }
}

void WebLoginScreenModel::copyCode()
{
    const QString text = payloadText();
    if (text.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    // The text is on the clipboard either way; the toast needs a shown screen.
    if (shown()) {
        SnackbarHelper::showInfo(
            QStringLiteral("Verbindungscode kopiert – in der App unter „Im Browser anmelden“ einfügen."));
    }
}

void WebLoginScreenModel::initSession()
{
    // The old channel and key go first, so that a late message of the previous code cannot meet
    // the new key pair.
    dropChannel();
    wipeKeyPair();
    m_keyPair = X25519::generateKeyPair();
    m_publicKeyText = QString::fromLatin1(m_keyPair.publicKey.toBase64());
    m_fingerprint = webLoginFingerprint(m_keyPair.publicKey);
    m_sid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Assigned directly because setState() would emit nothing if the state were already
    // connecting, yet the code, its fingerprint and the QR image have all changed.
    m_state = State::connecting;
    Q_EMIT changed();
    connectWebSocket();
}

void WebLoginScreenModel::connectWebSocket()
{
    Container* root = container();
    try {
        if (root == nullptr) {
            throw StateError(QStringLiteral("Kein Container für den Web-Login"));
        }
        const QUrl base = root->read(apiClientProvider)->uri(QString());
        // The session id is part of the socket address, so the channel belongs to exactly the code
        // on display.
        m_channel = root->read(webLoginChannelFactoryProvider)->connect(webLoginSocketUrl(base, m_sid));
    } catch (...) {
        AppLogger::warn(QStringLiteral("WS-Fehler"), LogArea::weblogin, std::current_exception());
        // The failure is not passed on: the screen shows the lost connection, and the running
        // timer makes the next attempt when it renews the code.
        setState(State::gone);
        return;
    }
    WebLoginChannel* channel = m_channel.get();
    // The handlers are attached after connect() has returned, so a channel must not emit before
    // that or the signal is missed.
    connect(channel, &WebLoginChannel::connected, this, [this] { setState(State::ready); });
    connect(channel, &WebLoginChannel::failed, this, [this](const QString& reason) {
        AppLogger::warn(QStringLiteral("WS-Fehler: ") + reason, LogArea::weblogin);
        setState(State::gone);
    });
    connect(channel, &WebLoginChannel::textMessage, this, &WebLoginScreenModel::handleMessage);
    connect(channel, &WebLoginChannel::closed, this, [this] {
        AppLogger::debug(QStringLiteral("WS geschlossen"), LogArea::weblogin);
        // A close while still connecting leaves the state alone, and one after a failure has
        // nothing left to change.
        if (m_state == State::ready) {
            setState(State::gone);
        }
    });
}

void WebLoginScreenModel::dropChannel()
{
    if (!m_channel) {
        return;
    }
    // Cut off before closing, otherwise the closed signal of a channel dropped on purpose would
    // set the state to gone.
    m_channel->disconnect(this);
    m_channel->close();
    // It may be the sender of the signal being handled.
    m_channel.release()->deleteLater();
}

void WebLoginScreenModel::wipeKeyPair()
{
    secureWipe(m_keyPair.privateKey);
    // The empty pair left behind is also a mark: handlePayload() takes an empty private key to
    // mean that there is no current code.
    m_keyPair = X25519KeyPair();
}

void WebLoginScreenModel::setState(State state)
{
    // Signals of the channel can arrive when the screen is no longer shown; they then change
    // neither the state nor the bindings.
    if (m_state == state || !shown()) {
        return;
    }
    m_state = state;
    Q_EMIT changed();
}

void WebLoginScreenModel::handleMessage(const QString& text)
{
    // One code, one hand-over: whatever comes after the first is not even read.
    if (m_handedOver) {
        return;
    }
    // With exceptions turned off, invalid JSON gives a discarded value that is no object. It
    // passes the status check and ends in the error log below.
    const auto message = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    // An object whose status is missing or different, such as {"status":"waiting"}, is dropped
    // without a log entry.
    if (message.is_object() && message.value("status", nlohmann::ordered_json()) != "success") {
        return;
    }
    const auto member = [&message](const char* key) -> std::optional<QString> {
        // Both checks protect the lines below: reading a missing key of a const object is not
        // allowed, and get<std::string>() throws on another type.
        if (!message.is_object() || !message.contains(key) || !message[key].is_string()) {
            return std::nullopt;
        }
        return QString::fromStdString(message[key].get<std::string>());
    };
    const std::optional<QString> payload = member("encrypted_payload");
    const std::optional<QString> ephemeral = member("ephemeral_public_key");
    if (!payload || !ephemeral) {
        AppLogger::error(QStringLiteral("WS-Fehler beim Payload-Verarbeiten"), LogArea::weblogin,
                         std::make_exception_ptr(WebLoginError(QStringLiteral("Relay-Nachricht unlesbar"))));
        return;
    }
    detach(handlePayload(*payload, *ephemeral), LogArea::weblogin, QStringLiteral("Login-Übernahme"));
}

QCoro::Task<void> WebLoginScreenModel::handlePayload(QString encryptedPayload, QString ephemeralPublicKey)
{
    if (m_keyPair.privateKey.isEmpty()) {
        co_return;
    }
    const QPointer<WebLoginScreenModel> self(this);
    std::exception_ptr failure;
    try {
        WebLoginHandOver handOver;
        {
            // The inner block ends the life of the plaintext before the wait below; otherwise it
            // would stay in the coroutine's frame until the login is complete.
            const SecretBytes plaintext =
                WebLoginBox::open(decodedMember(encryptedPayload), decodedMember(ephemeralPublicKey), m_keyPair);
            handOver = WebLoginHandOver::decode(plaintext);
        }
        // Checked after decoding, so a package that fails to open throws first and leaves the code
        // usable for another message.
        if (m_handedOver || !shown() || container() == nullptr) {
            co_return;
        }
        // Set before the wait, so a message, tick or reconnect that comes while the login is
        // completing finds the hand-over already taken.
        m_handedOver = true;
        // Nothing of this code may take a second hand-over: no renewal, no channel, no key.
        m_timer.stop();
        dropChannel();
        wipeKeyPair();
        Q_EMIT changed();
        const auto controller = container()->notifier(authControllerProvider);
        auto completing = controller->completeWebLogin(handOver.authToken, handOver.dek);
        co_await std::move(completing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::error(QStringLiteral("Login-Übernahme fehlgeschlagen"), LogArea::weblogin, failure);
        // The wait may have outlasted the screen, so from here on the model is reached through the
        // guarded pointer and the toast needs a shown screen.
        if (self && self->shown()) {
            SnackbarHelper::showError(QStringLiteral("Login-Übernahme fehlgeschlagen. ") + describeError(failure));
        }
        co_return;
    }
    // The container is asked for again because completing the login may have changed what this
    // screen is attached to.
    if (self && self->shown() && self->container() != nullptr) {
        self->container()->read(navigatorProvider)->go(QStringLiteral("/dashboard"));
    }
}

}  // namespace sorvantik
