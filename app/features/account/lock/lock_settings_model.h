#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/security/vault_results.h"
#include "packages/core/time/instant.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

namespace sorvantik {

// The error toast for a change of the device lock, or none when it succeeded.
std::optional<QString> lockChangeError(const VaultChange& outcome, Instant now);

// The auto-lock choices in seconds, and the index shown for a stored delay (60 for any other).
inline constexpr int kAutoLockChoices[] = {0, 60, 300, 900};
int autoLockIndexFor(int seconds);

// The device-lock part of the settings: the lock switch, the PIN change, biometrics and the
// auto-lock delay. Works in the session, whose data key the vault seals.
class LockSettingsModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lockTitle READ lockTitle CONSTANT)
    Q_PROPERTY(QString lockSubtitle READ lockSubtitle CONSTANT)
    Q_PROPERTY(QString changePinLabel READ changePinLabel CONSTANT)
    Q_PROPERTY(QString biometricTitle READ biometricTitle CONSTANT)
    Q_PROPERTY(QString autoLockTitle READ autoLockTitle CONSTANT)
    Q_PROPERTY(QStringList autoLockOptions READ autoLockOptions CONSTANT)
    Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)
    Q_PROPERTY(QString pinGlyph READ pinGlyph CONSTANT)
    Q_PROPERTY(QString fingerprintGlyph READ fingerprintGlyph CONSTANT)
    Q_PROPERTY(QString timerGlyph READ timerGlyph CONSTANT)
    Q_PROPERTY(bool lockEnabled READ lockEnabled NOTIFY changed)
    Q_PROPERTY(bool biometricAvailable READ biometricAvailable NOTIFY changed)
    Q_PROPERTY(bool biometricOn READ biometricOn NOTIFY changed)
    Q_PROPERTY(QString biometricSubtitle READ biometricSubtitle NOTIFY changed)
    Q_PROPERTY(int autoLockIndex READ autoLockIndex NOTIFY changed)

public:
    explicit LockSettingsModel(QObject* parent = nullptr);

    QString lockTitle() const { return QStringLiteral("Gerätesperre (PIN)"); }
    QString lockSubtitle() const
    {
        return QStringLiteral("Fragt beim Öffnen nach einem PIN – schützt deine Daten auch offline.");
    }
    QString changePinLabel() const { return QStringLiteral("PIN ändern"); }
    QString biometricTitle() const { return QStringLiteral("Biometrie"); }
    QString autoLockTitle() const { return QStringLiteral("Automatisch sperren"); }
    QStringList autoLockOptions() const;
    QString lockGlyph() const;
    QString pinGlyph() const;
    QString fingerprintGlyph() const;
    QString timerGlyph() const;
    bool lockEnabled() const { return m_lockEnabled; }
    bool biometricAvailable() const { return m_biometricAvailable; }
    bool biometricOn() const { return m_biometricOn; }
    QString biometricSubtitle() const;
    int autoLockIndex() const { return m_autoLockIndex; }

    // The switch: on runs the enrolment, off the switch-off; both ask for PINs first.
    Q_INVOKABLE void setLockEnabled(bool on);
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void setBiometric(bool on);
    Q_INVOKABLE void chooseAutoLock(int index);

Q_SIGNALS:
    void changed();

private:
    using ChangeAction = std::function<QCoro::Task<VaultChange>()>;

    QCoro::Task<void> enable();
    QCoro::Task<void> disable();
    QCoro::Task<void> newPin();
    QCoro::Task<void> switchBiometric(bool on);
    QCoro::Task<void> checkBiometric();
    QCoro::Task<void> storeAutoLock(int seconds);
    // Runs the change; a vanished vault gets the session's key written at rest instead.
    QCoro::Task<VaultChange> change(ChangeAction action);
    // Shows the error toast; true when the change succeeded.
    bool sayOutcome(const VaultChange& outcome);
    bool shown() const;
    void refresh();

    bool m_lockEnabled = false;
    bool m_biometricAvailable = false;
    bool m_biometricOn = false;
    int m_autoLockIndex = 1;
    bool m_checked = false;
};

}  // namespace sorvantik
