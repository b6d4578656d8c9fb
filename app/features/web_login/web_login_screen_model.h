#pragma once

#include "app/core/auth/web_login/web_login_channel.h"
#include "app/core/providers/view_model.h"
#include "packages/crypto/primitives/x25519.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

// The receiving side of the web login ("/web-login"): a fresh session id and key pair shown as
// a QR code, a WebSocket waiting for the sealed session, and a one-minute countdown after which
// both are replaced. The private key lives only here, in memory, and is wiped on every renewal
// and when the screen goes.
class WebLoginScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool handedOver READ handedOver NOTIFY changed)
    Q_PROPERTY(QString handOverText READ handOverText CONSTANT)
    // "connecting", "ready" or "gone".
    Q_PROPERTY(QString channelState READ channelState NOTIFY changed)
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY changed)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString payloadText READ payloadText NOTIFY changed)
    Q_PROPERTY(QUrl qrSource READ qrSource NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel CONSTANT)
    Q_PROPERTY(QString copyGlyph READ copyGlyph CONSTANT)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(double countdownFraction READ countdownFraction NOTIFY countdownChanged)
    // The bar turns to the error colour with ten seconds or less left.
    Q_PROPERTY(bool countdownUrgent READ countdownUrgent NOTIFY countdownChanged)
    Q_PROPERTY(QString goneTitle READ goneTitle CONSTANT)
    Q_PROPERTY(QString goneMessage READ goneMessage CONSTANT)
    Q_PROPERTY(QString goneGlyph READ goneGlyph CONSTANT)
    Q_PROPERTY(QString reconnectLabel READ reconnectLabel CONSTANT)
    Q_PROPERTY(QString reconnectGlyph READ reconnectGlyph CONSTANT)
    Q_PROPERTY(QString successGlyph READ successGlyph CONSTANT)
    Q_PROPERTY(QString securityLabel READ securityLabel CONSTANT)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(QString securityHint READ securityHint CONSTANT)

public:
    static constexpr int kCodeSeconds = 60;
    // The image provider the QR code comes from (its id is the payload text).
    static const QString kImageProvider;

    explicit WebLoginScreenModel(QObject* parent = nullptr);
    ~WebLoginScreenModel() override;

    QString title() const { return QStringLiteral("Mit der App verbinden"); }
    bool handedOver() const { return m_handedOver; }
    QString handOverText() const { return QStringLiteral("Daten werden geladen…"); }
    QString channelState() const;
    bool showsLoading() const { return m_sid.isEmpty() || m_state == State::connecting; }
    QString heading() const { return QStringLiteral("QR-Code mit der Sorvantik-App scannen"); }
    QString payloadText() const;
    QUrl qrSource() const;
    QString copyLabel() const { return QStringLiteral("Verbindungscode kopieren (ohne Kamera)"); }
    QString copyGlyph() const;
    int countdown() const { return m_countdown; }
    QString countdownText() const { return QStringLiteral("%1 s").arg(m_countdown); }
    double countdownFraction() const { return static_cast<double>(m_countdown) / kCodeSeconds; }
    bool countdownUrgent() const { return m_countdown <= 10; }
    QString goneTitle() const { return QStringLiteral("Keine Verbindung zum Server"); }
    QString goneMessage() const;
    QString goneGlyph() const;
    QString reconnectLabel() const { return QStringLiteral("Erneut verbinden"); }
    QString reconnectGlyph() const;
    QString successGlyph() const;
    QString securityLabel() const { return QStringLiteral("Sicherheitscode (QRLJacking-Schutz):"); }
    QString fingerprint() const { return m_fingerprint; }
    QString securityHint() const;

    // The one-second tick: counts down, and on the tick after 0 starts a new session.
    Q_INVOKABLE void tick();
    // "Erneut verbinden": a new session at once; the countdown runs on as it is.
    Q_INVOKABLE void reconnect();
    // Puts the connection code on the clipboard, with its toast.
    Q_INVOKABLE void copyCode();
    // The period of the countdown's timer; tests stretch it and tick by hand.
    void setTickInterval(std::chrono::milliseconds interval);
    // The session id shown now.
    QString sid() const { return m_sid; }
    QByteArray publicKey() const { return m_keyPair.publicKey; }

    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void countdownChanged();

private:
    enum class State { connecting, ready, gone };

    void maybeStart();
    void initSession();
    void connectWebSocket();
    void dropChannel();
    void wipeKeyPair();
    void setState(State state);
    void handleMessage(const QString& text);
    QCoro::Task<void> handlePayload(QString encryptedPayload, QString ephemeralPublicKey);
    bool shown() const;

    int m_countdown = kCodeSeconds;
    bool m_handedOver = false;
    bool m_completed = false;
    bool m_started = false;
    State m_state = State::connecting;
    X25519KeyPair m_keyPair;
    QString m_publicKeyText;
    QString m_fingerprint;
    QString m_sid;
    std::unique_ptr<WebLoginChannel> m_channel;
    QTimer m_timer;
};

}  // namespace sorvantik
