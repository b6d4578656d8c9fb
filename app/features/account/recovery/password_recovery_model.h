#pragma once

#include "app/features/account/auth_screen_model.h"

#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The first failed check of the recovery form, in the order the teacher is told; none when it
// may be sent. `words` are the normalised words (`RecoveryGateService::normalize`).
std::optional<QString> recoveryInputError(const QString& email, const QString& words, const QString& newPassword,
                                          const QString& repeat);

// "/forgot-password": e-mail, the twelve words and a new password twice; the recovery itself is
// the shared sign-in controller's.
class PasswordRecoveryModel : public AuthScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString wordsLabel READ wordsLabel CONSTANT)
    Q_PROPERTY(QString newPasswordLabel READ newPasswordLabel CONSTANT)
    Q_PROPERTY(QString repeatLabel READ repeatLabel CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString keyGlyph READ keyGlyph CONSTANT)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString words READ words WRITE setWords NOTIFY changed)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)

public:
    explicit PasswordRecoveryModel(QObject* parent = nullptr);
    ~PasswordRecoveryModel() override;

    QString barTitle() const { return QStringLiteral("Passwort zurücksetzen"); }
    QString heading() const { return QStringLiteral("Mit Wiederherstellungs-Schlüssel"); }
    QString intro() const;
    QString emailLabel() const { return QStringLiteral("E-Mail"); }
    QString wordsLabel() const { return QStringLiteral("Wiederherstellungs-Schlüssel (12 Wörter)"); }
    QString newPasswordLabel() const { return QStringLiteral("Neues Passwort"); }
    QString repeatLabel() const { return QStringLiteral("Neues Passwort bestätigen"); }
    QString submitLabel() const { return QStringLiteral("Zugriff wiederherstellen"); }
    QString backLabel() const { return QStringLiteral("Zurück zur Anmeldung"); }
    QString keyGlyph() const;
    QString email() const { return m_email; }
    void setEmail(const QString& text);
    QString words() const { return m_words; }
    void setWords(const QString& text);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& text);
    QString repeat() const { return m_repeat; }
    void setRepeat(const QString& text);

    // The button or Enter in the last field: nothing while a recovery runs.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();

protected:
    void arrived(LoginResult result) override;

private:
    QString m_email;
    QString m_words;
    QString m_newPassword;
    QString m_repeat;
};

}  // namespace sorvantik
