#pragma once

#include "app/core/providers/view_model.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// "/recovery-rotation": the password first, then the new words shown, typed back and activated.
// Nothing changes on the server before the last step.
class RecoveryRotationModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    // "auth", "show" or "confirm".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString typedLabel READ typedLabel CONSTANT)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QString showAgainLabel READ showAgainLabel CONSTANT)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {"number": "1. ", "word"} per new word, in order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    enum class Phase { auth, show, confirm };

    explicit RecoveryRotationModel(QObject* parent = nullptr);
    ~RecoveryRotationModel() override;

    QString barTitle() const { return QStringLiteral("Wörter erneuern"); }
    QString cancelLabel() const { return QStringLiteral("Abbrechen – alte Wörter behalten"); }
    QString phase() const;
    QString heading() const;
    QString text() const;
    QString passwordLabel() const { return QStringLiteral("Passwort"); }
    QString typedLabel() const { return QStringLiteral("Neue 12 Wörter"); }
    QString primaryLabel() const;
    QString showAgainLabel() const { return QStringLiteral("Wörter erneut anzeigen"); }
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString typed() const { return m_typed; }
    void setTyped(const QString& typed);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    QVariantList tiles() const;

    // The phase's main button (Enter in the password field as well).
    Q_INVOKABLE void proceed();
    Q_INVOKABLE void showAgain();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    // The phase, its texts, the words and the error: a typed letter changes none of them.
    void changed();
    void passwordChanged();
    void typedChanged();

private:
    QCoro::Task<void> checkPassword();
    QCoro::Task<void> activate();
    void setError(const QString& error);

    Phase m_phase = Phase::auth;
    bool m_busy = false;
    QString m_error;
    std::optional<QString> m_newWords;
    QString m_password;
    QString m_typed;
};

}  // namespace sorvantik
