#pragma once

#include "app/core/utils/action_labels.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The error of a new PIN and its repetition, or none when the PIN may be set.
std::optional<QString> newPinError(const QString& pin, const QString& repeat);

// The two PIN dialogs of the lock settings: the current PIN ("Weiter"), or a new PIN twice
// ("Festlegen"). Fields keep digits only.
class PinDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Sperr-Einstellungen öffnen den Dialog.")
    Q_PROPERTY(bool newPin READ newPin CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString pinLabel READ pinLabel CONSTANT)
    Q_PROPERTY(QString repeatLabel READ repeatLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit PinDialogModel(bool newPin, QObject* parent = nullptr);

    bool newPin() const { return m_newPin; }
    QString hint() const;
    QString pinLabel() const;
    QString repeatLabel() const { return QStringLiteral("PIN wiederholen"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString confirmLabel() const;
    QString pin() const { return m_pin; }
    void setPin(const QString& text);
    QString repeat() const { return m_repeat; }
    void setRepeat(const QString& text);
    QString errorText() const { return m_error; }

    // The confirm button: true when the dialog may close with the PIN; else the error is set.
    Q_INVOKABLE bool accept();

    // Opens the dialog; none when it was cancelled (an empty current PIN counts as cancelled).
    static QCoro::Task<std::optional<QString>> ask(QObject* context, QString title, bool newPin);

Q_SIGNALS:
    void changed();

private:
    bool m_newPin;
    QString m_pin;
    QString m_repeat;
    QString m_error;
};

}  // namespace sorvantik
