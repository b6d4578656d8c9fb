#pragma once

#include "app/core/auth/web_login/web_login_qr_payload.h"
#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/platform/app_lifecycle.h"
#include "app/core/utils/action_labels.h"
#include "app/features/web_login/qr_camera_scanner.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

namespace sorvantik {

class RoutePage;

// The sending side of the web login: takes the receiver's code from the camera or pasted,
// shows its fingerprint for confirmation, and hands this session over. Busy from an accepted
// code until the transfer ends or is abandoned; detections while busy are ignored.
class WebLoginScannerModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // "Kamera-Fehler: …" once the scanner has reported an error; empty otherwise.
    Q_PROPERTY(QString cameraErrorText READ cameraErrorText NOTIFY changed)
    Q_PROPERTY(QString aimText READ aimText CONSTANT)
    Q_PROPERTY(QString cameraPasteLabel READ cameraPasteLabel CONSTANT)
    Q_PROPERTY(QString noCameraText READ noCameraText CONSTANT)
    Q_PROPERTY(QString noCameraHint READ noCameraHint CONSTANT)
    Q_PROPERTY(QString pasteLabel READ pasteLabel CONSTANT)
    Q_PROPERTY(QString pasteGlyph READ pasteGlyph CONSTANT)
    Q_PROPERTY(QString qrGlyph READ qrGlyph CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString codeDialogText READ codeDialogText CONSTANT)
    Q_PROPERTY(QString codeHint READ codeHint CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString linkLabel READ linkLabel CONSTANT)
    Q_PROPERTY(QString confirmQuestion READ confirmQuestion CONSTANT)
    Q_PROPERTY(QString confirmWarning READ confirmWarning CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    // The fingerprint of the code being confirmed.
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    // The text of the manual code dialog's field.
    Q_PROPERTY(QString codeDraft READ codeDraft WRITE setCodeDraft NOTIFY codeDraftChanged)

public:
    // Asks the teacher to compare the fingerprint; true only for "Bestätigen".
    using Confirmation = std::function<QCoro::Task<bool>(QObject* context, QString fingerprint)>;

    explicit WebLoginScannerModel(QObject* parent = nullptr);
    ~WebLoginScannerModel() override;

    bool hasCamera() const { return m_scanner != nullptr; }
    QString title() const;
    bool busy() const { return m_busy; }
    QString cameraErrorText() const;
    QString aimText() const { return QStringLiteral("Scanne den QR-Code aus dem Browser"); }
    QString cameraPasteLabel() const { return QStringLiteral("Ohne Kamera: Verbindungscode einfügen"); }
    QString noCameraText() const { return QStringLiteral("Auf diesem Gerät gibt es keinen Kamera-Scanner."); }
    QString noCameraHint() const;
    QString pasteLabel() const { return QStringLiteral("Verbindungscode einfügen"); }
    QString pasteGlyph() const;
    QString qrGlyph() const;
    QString backLabel() const { return QStringLiteral("Zurück"); }
    QString backGlyph() const;
    bool canGoBack() const;
    QString codeDialogText() const;
    QString codeHint() const { return QStringLiteral("{\"sid\":\"…\",\"pubKey\":\"…\"}"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString linkLabel() const { return QStringLiteral("Verknüpfen"); }
    QString confirmQuestion() const;
    QString confirmWarning() const
    {
        return QStringLiteral("Achtung: Bei einer Abweichung brich diesen Vorgang sofort ab!");
    }
    QString confirmLabel() const { return QStringLiteral("Bestätigen"); }
    QString fingerprint() const { return m_fingerprint; }
    QString codeDraft() const { return m_codeDraft; }
    void setCodeDraft(const QString& text);

    // The manual code dialog; "Verknüpfen" submits its text.
    Q_INVOKABLE void openCodeDialog();
    // A pasted code: the error toast when it is no complete payload, else processing.
    Q_INVOKABLE void submitCode(const QString& text);
    Q_INVOKABLE void goBack();
    // The scanner's callback: the raw texts of one capture.
    void detect(const QStringList& rawTexts);

    // The platform's camera scanner; none where there is no camera (Linux). The screen starts it
    // once, at its start, and owns it.
    void setScanner(std::unique_ptr<QrCameraScanner> scanner);
    QrCameraScanner* scanner() const { return m_scanner.get(); }
    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void codeDraftChanged();
    // The screen closes itself after a successful transfer.
    void closeRequested();

private:
    QCoro::Task<void> showCodeDialog();
    QCoro::Task<void> startProcessing(WebLoginQrPayload payload);
    QCoro::Task<void> executeLoginTransfer(QByteArray publicKey, QString sid);
    // Logs the failure; while the screen is shown, its toast, and scanning resumes.
    static void reportFailure(const QPointer<WebLoginScannerModel>& self, const QString& logMessage,
                              const std::exception_ptr& failure);
    void followLifecycle(const std::shared_ptr<AppLifecycle>& lifecycle);
    void lifecycleChanged(AppLifecycleState state);
    void setBusy(bool busy);
    void startCamera();
    void stopCamera();
    bool shown() const;
    void close();

    bool m_busy = false;
    QString m_fingerprint;
    QString m_cameraError;
    QString m_codeDraft;
    std::unique_ptr<QrCameraScanner> m_scanner;
    Confirmation m_confirm;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    Subscription m_lifecycleChanges;
    QPointer<RoutePage> m_page;
};

}  // namespace sorvantik
