/*
 * Backs the PIN dialogs: ask() builds a model for one of two modes, opens the dialog and returns
 * the PIN from the dialog's result. While it is open, the setters filter the input, and accept()
 * decides whether it may close, applying the length and repetition rules only to a new PIN.
 */
#include "app/features/account/lock/pin_dialog.h"

#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/account/lock/lock_screen_model.h"

#include <QUrl>

namespace sorvantik {

// Length is tested first: "123" typed twice reports the length, "123456" with "123457" the
// mismatch.
std::optional<QString> newPinError(const QString& pin, const QString& repeat)
{
    if (pin.size() < 6) {
        return QStringLiteral("Mindestens 6 Ziffern.");
    }
    if (pin != repeat) {
        return QStringLiteral("Die PINs stimmen nicht überein.");
    }
    return std::nullopt;
}

PinDialogModel::PinDialogModel(bool newPin, QObject* parent)
    : QObject(parent)
    , m_newPin(newPin)
{
}

QString PinDialogModel::hint() const
{
    return m_newPin ? QStringLiteral("Ab dem 5. Fehlversuch gibt es Wartezeiten, nach dem 10. wird die Sperre "
                                     "zurückgesetzt und du meldest dich neu an – deine Daten bleiben erhalten.")
                    : QString();
}

QString PinDialogModel::pinLabel() const
{
    return m_newPin ? QStringLiteral("PIN (mind. 6 Ziffern)") : QStringLiteral("Aktueller PIN");
}

QString PinDialogModel::confirmLabel() const
{
    return m_newPin ? QStringLiteral("Festlegen") : QStringLiteral("Weiter");
}

void PinDialogModel::setPin(const QString& text)
{
    m_pin = pinDigits(text);
    // Emitted even when filtering leaves the value unchanged, so a bound field can drop a rejected
    // character.
    Q_EMIT changed();
}

void PinDialogModel::setRepeat(const QString& text)
{
    m_repeat = pinDigits(text);
    Q_EMIT changed();
}

bool PinDialogModel::accept()
{
    // A current PIN is not judged here; the vault checks it later, and ask() turns an empty one
    // into a cancel.
    if (!m_newPin) {
        return true;
    }
    const std::optional<QString> error = newPinError(m_pin, m_repeat);
    // A passing check also clears the message of an earlier attempt.
    m_error = error.value_or(QString());
    Q_EMIT changed();
    return !error;
}

QCoro::Task<std::optional<QString>> PinDialogModel::ask(QObject* context, QString title, bool newPin)
{
    auto* model = new PinDialogModel(newPin);
    DialogDescription description;
    description.title = std::move(title);
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Account/PinDialogContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Account/PinDialogActions.qml"));
    description.model = model;
    // The model has no parent and is handed to the dialog for disposal, so nothing after the await
    // may touch it; the PIN comes from the result.
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> result = co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    if (!result || !result->canConvert<QString>()) {
        co_return std::nullopt;
    }
    const QString pin = result->toString();
    if (pin.isEmpty()) {
        co_return std::nullopt;
    }
    co_return pin;
}

}  // namespace sorvantik
