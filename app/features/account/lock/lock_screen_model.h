#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/security/vault_results.h"
#include "packages/core/time/instant.h"

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

namespace sorvantik {

// Keeps only the digits of a typed PIN.
QString pinDigits(const QString& text);

// "/lock": asks for the PIN (or biometrics), counts down a waiting time, and leads back to where
// the teacher was before the lock. Works in the root container; the session is closed meanwhile.
class LockScreenModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString pinLabel READ pinLabel CONSTANT)
    Q_PROPERTY(QString unlockLabel READ unlockLabel CONSTANT)
    Q_PROPERTY(QString biometricLabel READ biometricLabel CONSTANT)
    Q_PROPERTY(QString forgotLabel READ forgotLabel CONSTANT)
    Q_PROPERTY(QString restoringText READ restoringText CONSTANT)
    Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)
    Q_PROPERTY(QString pinGlyph READ pinGlyph CONSTANT)
    Q_PROPERTY(QString fingerprintGlyph READ fingerprintGlyph CONSTANT)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool restoring READ restoring NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Whole seconds left of the waiting time (truncated); 0 when none runs.
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
    Q_PROPERTY(bool inputEnabled READ inputEnabled NOTIFY changed)
    Q_PROPERTY(bool forgotEnabled READ forgotEnabled NOTIFY changed)
    Q_PROPERTY(bool biometricShown READ biometricShown NOTIFY changed)

public:
    explicit LockScreenModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Tresor entsperren"); }
    QString hint() const { return QStringLiteral("Gib deinen PIN ein, um deine verschlüsselten Daten freizugeben."); }
    QString pinLabel() const { return QStringLiteral("PIN"); }
    QString unlockLabel() const { return QStringLiteral("Entsperren"); }
    QString biometricLabel() const { return QStringLiteral("Mit Biometrie entsperren"); }
    QString forgotLabel() const { return QStringLiteral("PIN vergessen?"); }
    QString restoringText() const { return QStringLiteral("Ein Backup wird eingespielt …"); }
    QString lockGlyph() const;
    QString pinGlyph() const;
    QString fingerprintGlyph() const;
    QString pin() const { return m_pin; }
    void setPin(const QString& text);
    bool busy() const { return m_busy; }
    bool restoring() const { return m_restoring; }
    QString errorText() const { return m_error; }
    int remainingSeconds() const;
    QString countdownText() const;
    bool waiting() const { return m_remainingMs > 0; }
    bool inputEnabled() const { return !m_busy && !waiting(); }
    bool forgotEnabled() const { return !m_busy; }
    bool biometricShown() const { return m_biometricShown; }

    // The button or Enter: nothing for an empty field.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void unlockWithBiometric();
    Q_INVOKABLE void forgotPin();

Q_SIGNALS:
    void pinChanged();
    void changed();

private:
    using UnlockAction = std::function<QCoro::Task<VaultUnlock>()>;

    // Once the container is there: the waiting time and the biometric offer after the first frame.
    void start();
    QCoro::Task<void> tryUnlock(UnlockAction action, bool silentOnFail);
    QCoro::Task<void> open(UnlockedDek dek);
    QCoro::Task<void> syncLockout();
    QCoro::Task<void> promptBiometric();
    QCoro::Task<void> resetLock();
    void tick();
    void fail(const QString& text);
    void goTo(const QString& location);
    void resume();
    Instant now() const;

    QString m_pin;
    bool m_busy = false;
    bool m_restoring = false;
    QString m_error;
    std::optional<Instant> m_until;
    qint64 m_remainingMs = 0;
    bool m_biometricShown = false;
    bool m_started = false;
    QTimer m_countdown;
};

}  // namespace sorvantik
