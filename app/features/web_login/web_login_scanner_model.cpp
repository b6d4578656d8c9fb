/*
 * Runs the sending half of the login transfer as one chain: a camera text or a pasted one is
 * parsed, its public key becomes a fingerprint, the user confirms that, and the open session's
 * transfer port sends the login. The busy flag ties the steps together: it is set before the first
 * wait, holds the camera off, and is cleared again when the user declines or when a failure is
 * reported on a shown screen. Coroutines may outlive the model, so they reach it through a
 * QPointer after each wait. A successful transfer ends by closing the screen.
 */
#include "app/features/web_login/web_login_scanner_model.h"

#include "app/core/auth/web_login/web_login_error.h"
#include "app/core/auth/web_login/web_login_fingerprint.h"
#include "app/core/auth/web_login/web_login_providers.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/crypto/strict_base64.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

const QString kFailurePrefix = QStringLiteral("Login-Transfer fehlgeschlagen. ");

// The fingerprint argument goes unused because the dialog has the model itself as its context and
// can read the fingerprint property there.
QCoro::Task<bool> confirmByDialog(QObject* context, QString)
{
    DialogDescription description;
    description.title = QStringLiteral("Web-Login bestätigen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginConfirmContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginConfirmActions.qml"));
    description.model = context;
    // A tap beside the dialog must not count as an answer; the comparison has to be settled by one
    // of its actions.
    description.options.barrierDismissible = false;
    auto showing = DialogHelper::showResponsiveDialog(context, std::move(description));
    const std::optional<QVariant> answer = co_await std::move(showing);
    // Anything but a real bool true is a refusal. The type check matters because QVariant
    // converts: a string "true" would also give toBool() == true.
    co_return answer.has_value() && answer->typeId() == QMetaType::Bool && answer->toBool();
}

}  // namespace

WebLoginScannerModel::WebLoginScannerModel(QObject* parent)
    : RootScopedViewModel(parent)
    , m_confirm(confirmByDialog)
{
    watch(appLifecycleProvider, [this](const std::shared_ptr<AppLifecycle>& lifecycle) { followLifecycle(lifecycle); });
}

WebLoginScannerModel::~WebLoginScannerModel()
{
    // The lifecycle listener captures a bare this, so the subscription is given up before the
    // members it works on are destroyed.
    m_lifecycleChanges = Subscription();
}

void WebLoginScannerModel::componentComplete()
{
    RootScopedViewModel::componentComplete();
    RoutePage* page = RoutePage::of(parent());
    // Other pages leave m_page null. canGoBack() is then false and close() does no more than emit
    // its signal.
    if (page != nullptr && page->location().isEmpty() && page->router()->canPop()) {
        m_page = page;
        Q_EMIT changed();
    }
}

void WebLoginScannerModel::setScanner(std::unique_ptr<QrCameraScanner> scanner)
{
    // Replacing the scanner destroys the previous one, and its signal connections go with it. A
    // null scanner is valid and switches the screen to its texts for devices without a camera.
    m_scanner = std::move(scanner);
    m_cameraError.clear();
    if (m_scanner) {
        connect(m_scanner.get(), &QrCameraScanner::detected, this, &WebLoginScannerModel::detect);
        connect(m_scanner.get(), &QrCameraScanner::failed, this, [this](const QString& errorName) {
            m_cameraError = errorName;
            Q_EMIT changed();
        });
        // Started after both signals are connected, so that an error or a code reported during the
        // start is not lost. While a code is being processed this does nothing.
        startCamera();
    }
    Q_EMIT changed();
}

QString WebLoginScannerModel::title() const
{
    return hasCamera() ? QStringLiteral("Web-Login Scanner") : QStringLiteral("Web-Login");
}

QString WebLoginScannerModel::cameraErrorText() const
{
    if (m_cameraError.isEmpty()) {
        return {};
    }
    return QStringLiteral("Kamera-Fehler: ") + m_cameraError
           + QStringLiteral("\nBitte erlaube den Kamerazugriff in den Systemeinstellungen – oder nutze unten "
                            "„Verbindungscode einfügen“.");
}

QString WebLoginScannerModel::noCameraHint() const
{
    return QStringLiteral("Öffne sorvantik im Browser, klicke unter dem QR-Code auf „Verbindungscode kopieren“ und "
                          "füge ihn hier ein.");
}

QString WebLoginScannerModel::pasteGlyph() const
{
    return iconText(materialIcon<"content_paste">());
}

QString WebLoginScannerModel::qrGlyph() const
{
    return iconText(materialIcon<"qr_code">());
}

QString WebLoginScannerModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

bool WebLoginScannerModel::canGoBack() const
{
    return m_page && m_page->isActive();
}

QString WebLoginScannerModel::codeDialogText() const
{
    return QStringLiteral("Klicke im Browser unter dem QR-Code auf „Verbindungscode kopieren“ und füge ihn hier ein.");
}

QString WebLoginScannerModel::confirmQuestion() const
{
    return QStringLiteral("Stimmen die folgenden Zahlen exakt mit der Anzeige auf dem Computer-Bildschirm überein?");
}

void WebLoginScannerModel::setCodeDraft(const QString& text)
{
    // Without this check a text field bound both ways would be notified of its own edit again.
    if (text == m_codeDraft) {
        return;
    }
    m_codeDraft = text;
    Q_EMIT codeDraftChanged();
}

void WebLoginScannerModel::openCodeDialog()
{
    detach(showCodeDialog(), LogArea::weblogin, QStringLiteral("Verbindungscode-Dialog"));
}

QCoro::Task<void> WebLoginScannerModel::showCodeDialog()
{
    const QPointer<WebLoginScannerModel> self(this);
    // The draft outlives the dialog, so each opening begins by clearing the text left from the
    // last one.
    setCodeDraft(QString());
    DialogDescription description;
    description.title = QStringLiteral("Verbindungscode einfügen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginCodeContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginCodeActions.qml"));
    description.model = this;
    auto showing = DialogHelper::showResponsiveDialog(this, std::move(description));
    const std::optional<QVariant> text = co_await std::move(showing);
    // A dialog closed without submitting gives no string and is dropped silently. The model is
    // checked first, as it may have been destroyed while the dialog was open.
    if (self && text && text->typeId() == QMetaType::QString) {
        self->submitCode(text->toString());
    }
}

void WebLoginScannerModel::submitCode(const QString& text)
{
    // Parsed before the busy check, so a broken code gets its toast even during a transfer, while
    // a valid one is then dropped without a message.
    const std::optional<WebLoginQrPayload> payload = parseWebLoginQr(text);
    if (!payload) {
        SnackbarHelper::showError(QStringLiteral(
            "Das ist kein vollständiger Verbindungscode – bitte den ganzen Code aus dem Browser einfügen."));
        return;
    }
    if (m_busy) {
        return;
    }
    detach(startProcessing(*payload), LogArea::weblogin, QStringLiteral("Web-Login"));
}

void WebLoginScannerModel::detect(const QStringList& rawTexts)
{
    // One capture may hold several codes, but just the first text is looked at. If that one is
    // empty, the whole capture is skipped.
    if (m_busy || rawTexts.isEmpty() || rawTexts.first().isEmpty()) {
        return;
    }
    // A foreign QR code passes without a toast, unlike a pasted text, since the camera may simply
    // be pointed at something else.
    if (const std::optional<WebLoginQrPayload> payload = parseWebLoginQr(rawTexts.first())) {
        detach(startProcessing(*payload), LogArea::weblogin, QStringLiteral("Web-Login"));
    }
}

// Takes the payload by value: the coroutine is suspended while the dialog is open, and by then the
// caller's copy is gone.
QCoro::Task<void> WebLoginScannerModel::startProcessing(WebLoginQrPayload payload)
{
    const QPointer<WebLoginScannerModel> self(this);
    // Both happen before the first wait, so a second capture already finds the model busy. Busy
    // comes first because it also keeps a resume of the app from restarting the camera.
    setBusy(true);
    stopCamera();
    QByteArray publicKey;
    bool confirmed = false;
    std::exception_ptr failure;
    try {
        try {
            publicKey = decodeBase64Strict(payload.pubKey.toLatin1());
        } catch (const FormatException&) {
            // Turned into the web login's own error type, so that reportFailure() describes a bad
            // key like the other failures of this flow.
            throw WebLoginError(QStringLiteral("Öffentlicher Schlüssel ist kein Base64"));
        }
        // Set and announced before the question is asked, because the dialog shows this property.
        m_fingerprint = webLoginFingerprint(publicKey);
        Q_EMIT changed();
        auto asking = m_confirm(this, m_fingerprint);
        confirmed = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(self, QStringLiteral("Web-Login: Verarbeitung fehlgeschlagen"), failure);
        co_return;
    }
    // The answer may arrive after the screen is gone. Without a model there is nothing to reset,
    // and a confirmed code is not transferred either.
    if (!self) {
        co_return;
    }
    if (!confirmed) {
        // The order counts: startCamera() does nothing while the model is busy, so with the two
        // lines swapped the scanner would stay off after a refusal.
        setBusy(false);
        startCamera();
        co_return;
    }
    auto transferring = executeLoginTransfer(publicKey, payload.sid);
    co_await std::move(transferring);
}

QCoro::Task<void> WebLoginScannerModel::executeLoginTransfer(QByteArray publicKey, QString sid)
{
    const QPointer<WebLoginScannerModel> self(this);
    std::exception_ptr failure;
    try {
        Container* root = container();
        if (root == nullptr) {
            throw StateError(QStringLiteral("Keine Sitzung für den Web-Login"));
        }
        // The session is looked up now and not when the code was scanned, since it may have ended
        // while the dialog was open. Having none takes the same path as a failed transfer.
        const std::shared_ptr<Container> session = root->read(openSessionContainerProvider);
        if (!session) {
            throw StateError(QStringLiteral("Keine Sitzung für den Web-Login"));
        }
        const std::shared_ptr<IWebLoginTransfer> port = session->read(webLoginTransferPortProvider);
        auto transferring = port->transfer(publicKey, sid);
        co_await std::move(transferring);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(self, QStringLiteral("Web-Login Fehler"), failure);
        co_return;
    }
    // Busy stays set on success, so no further code is accepted while the screen closes.
    if (self && self->shown()) {
        SnackbarHelper::showSuccess(QStringLiteral("Im Browser angemeldet."));
        self->close();
    }
}

// Static with a guarded pointer because the model may be gone when a wait ends in an error. The
// log entry is written in either case; the toast and the restart need a shown screen.
void WebLoginScannerModel::reportFailure(const QPointer<WebLoginScannerModel>& self, const QString& logMessage,
                                         const std::exception_ptr& failure)
{
    AppLogger::error(logMessage, LogArea::weblogin, failure);
    if (self && self->shown()) {
        SnackbarHelper::showError(kFailurePrefix + describeError(failure));
        self->setBusy(false);
        self->startCamera();
    }
}

void WebLoginScannerModel::goBack()
{
    close();
}

void WebLoginScannerModel::close()
{
    // A receiver of the signal may already have closed the page, so its state is read after the
    // signal. The leaf check keeps pop() from removing another page that lies on top.
    Q_EMIT closeRequested();
    if (m_page && m_page->isActive() && m_page->router()->leaf() == m_page) {
        m_page->router()->pop();
    }
}

void WebLoginScannerModel::followLifecycle(const std::shared_ptr<AppLifecycle>& lifecycle)
{
    m_lifecycle = lifecycle;
    // The old subscription is dropped before the new one is made, so a changed provider value does
    // not leave two listeners driving the camera.
    m_lifecycleChanges = Subscription();
    if (m_lifecycle) {
        m_lifecycleChanges =
            m_lifecycle->changes().listen([this](AppLifecycleState state) { lifecycleChanged(state); });
    }
}

void WebLoginScannerModel::lifecycleChanged(AppLifecycleState state)
{
    // A scanner that has not finished starting or was refused permission is left alone; stopping
    // or restarting it on an app switch would interfere with that.
    if (!m_scanner || !m_scanner->isInitialized() || m_scanner->permissionDenied()) {
        return;
    }
    // Goes through startCamera(), so coming back to the app during a confirmation or transfer
    // leaves the camera off. States other than these two change nothing.
    if (state == AppLifecycleState::resumed) {
        startCamera();
    } else if (state == AppLifecycleState::inactive) {
        stopCamera();
    }
}

void WebLoginScannerModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT changed();
    }
}

void WebLoginScannerModel::startCamera()
{
    // The one place where the busy rule for the camera is kept. Callers may ask at any time, also
    // without a scanner.
    if (m_scanner && !m_busy) {
        m_scanner->start();
    }
}

void WebLoginScannerModel::stopCamera()
{
    if (m_scanner) {
        m_scanner->stop();
    }
}

bool WebLoginScannerModel::shown() const
{
    return isMounted(this);
}

}  // namespace sorvantik
