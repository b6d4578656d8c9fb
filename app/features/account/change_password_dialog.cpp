/*
 * Runs the password change from opening the dialog to reporting its outcome. The dialog gets a
 * model that is disposed of on close, and its content hands the frame back through attach. submit
 * checks the fields, sets busy and starts run, which moves the passwords out of the fields and
 * awaits the controller. The model may be gone when that await returns, so the outcome goes either
 * into the open dialog or to a snackbar over the opener.
 */
#include "app/features/account/change_password_dialog.h"

#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"
#include "packages/crypto/secure_memory.h"

#include <QUrl>

namespace sorvantik {

namespace {

const QString kChanged = QStringLiteral("Passwort geändert. Deine anderen Geräte müssen sich neu anmelden.");

}  // namespace

std::optional<QString> changePasswordInputError(const QString& current, const QString& next, const QString& repeat)
{
    if (current.isEmpty() || next.isEmpty() || repeat.isEmpty()) {
        return QStringLiteral("Bitte alle Felder ausfüllen.");
    }
    // size() counts UTF-16 units, so a character beyond the basic plane counts as two: four such
    // emoji already reach 8.
    if (next.size() < 8) {
        return QStringLiteral("Das neue Passwort muss mindestens 8 Zeichen haben.");
    }
    if (next != repeat) {
        return QStringLiteral("Die neuen Passwörter stimmen nicht überein.");
    }
    if (next == current) {
        return QStringLiteral("Das neue Passwort muss sich vom aktuellen unterscheiden.");
    }
    return std::nullopt;
}

QCoro::Task<void> showChangePasswordDialog(QObject* context, Container& root)
{
    // Created without a parent; disposeOnClose below ties its life to the dialog.
    auto* model = new ChangePasswordModel(context, root);
    DialogDescription description;
    description.title = QStringLiteral("Passwort ändern");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Account/ChangePasswordContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Account/ChangePasswordActions.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

ChangePasswordModel::ChangePasswordModel(QObject* opener, Container& root, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_root(root)
{
}

ChangePasswordModel::~ChangePasswordModel()
{
    // Leaving the page: what was typed and not handed over goes with it.
    secureWipeIfSole(m_current);
    secureWipeIfSole(m_next);
    secureWipeIfSole(m_repeat);
}

QString ChangePasswordModel::intro() const
{
    return QStringLiteral("Dein Passwort ist der Schlüssel zu deinen verschlüsselten Daten. Nach der Änderung müssen "
                          "sich deine anderen Geräte neu anmelden; deine Daten und die 12 Wiederherstellungs-Wörter "
                          "bleiben unverändert.");
}

void ChangePasswordModel::setCurrent(const QString& text)
{
    // While busy the setters refuse input, so the fields that run has emptied stay empty. The
    // comparison keeps a two-way binding from emitting changed() in circles.
    if (!m_busy && text != m_current) {
        m_current = text;
        Q_EMIT changed();
    }
}

void ChangePasswordModel::setNext(const QString& text)
{
    if (!m_busy && text != m_next) {
        m_next = text;
        Q_EMIT changed();
    }
}

void ChangePasswordModel::setRepeat(const QString& text)
{
    if (!m_busy && text != m_repeat) {
        m_repeat = text;
        Q_EMIT changed();
    }
}

void ChangePasswordModel::attach(DialogFrameModel* dialog)
{
    m_dialog = dialog;
}

void ChangePasswordModel::setBusy(bool busy)
{
    m_busy = busy;
    // The frame may not be attached yet or may be gone already; then only the model's own flag
    // changes.
    if (m_dialog && m_dialog->scope()) {
        m_dialog->scope()->setBusy(busy);
    }
    Q_EMIT changed();
}

void ChangePasswordModel::submit()
{
    // Without this, a second press during the change would check the fields that run has emptied
    // and show the fill-in error.
    if (m_busy) {
        return;
    }
    if (const std::optional<QString> error = changePasswordInputError(m_current, m_next, m_repeat)) {
        m_error = *error;
        Q_EMIT changed();
        return;
    }
    m_error.clear();
    // Has to come before run, which empties the fields: from here on the setters ignore whatever
    // the views write back.
    setBusy(true);
    detach(run(), LogArea::auth, QStringLiteral("Passwort ändern"));
}

QCoro::Task<void> ChangePasswordModel::run()
{
    QPointer<ChangePasswordModel> self(this);
    // A copy in the coroutine's frame, because m_opener goes with the model if the dialog is
    // closed during the await.
    QPointer<QObject> opener = m_opener;
    const std::shared_ptr<AuthController> controller = m_root.notifier(authControllerProvider);
    const ProgressSetter onProgress = [self](const QString& text) {
        if (self) {
            self->m_progress = text;
            Q_EMIT self->changed();
        }
    };
    // The change has both passwords now; the fields keep no copy of them.
    const QString current = std::exchange(m_current, QString());
    const QString next = std::exchange(m_next, QString());
    m_repeat.clear();
    Q_EMIT changed();
    const std::optional<QString> failure = co_await controller->changePassword(current, next, onProgress);
    if (self) {
        // The dialog stays for another try, so the old progress line goes. The passwords have to
        // be typed again, since the fields were emptied above.
        if (failure) {
            self->m_progress.clear();
        }
        // Busy keeps the frame open, so it has to come off before the settling can close the
        // dialog.
        self->setBusy(false);
        const bool accepted = settleDialogWriteInPlace(self->m_dialog, failure, [self](const QString& text) {
            self->m_error = text;
            Q_EMIT self->changed();
        });
        if (accepted && opener && isMounted(opener)) {
            SnackbarHelper::showSuccess(kChanged);
        }
        co_return;
    }
    // The model went during the change; the outcome still reaches the user while the opening view
    // is mounted.
    if (opener && isMounted(opener)) {
        if (failure) {
            SnackbarHelper::showError(*failure);
        } else {
            SnackbarHelper::showSuccess(kChanged);
        }
    }
}

}  // namespace sorvantik
