#pragma once

#include "app/features/account/auth_screen_model.h"

#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The notice for the "reason" of "/login", or none for no reason and unknown ones.
std::optional<QString> loginReasonText(const QString& reason);
// The reasons of an ended sign-in that the server decided.
bool isRevocationReason(const QString& reason);
// Where a finished sign-in leads.
QString locationAfterLogin(LoginResult result);

// "/login": e-mail and password, the notice why the teacher is here, the sign-in's progress and
// error from the shared sign-in controller, and the way on by its result.
class LoginScreenModel : public AuthScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeIsRevocation READ noticeIsRevocation NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    // The field that takes the keyboard when the screen opens: the password once the e-mail came
    // filled in from the last sign-in, else the e-mail.
    Q_PROPERTY(bool passwordFirst READ passwordFirst NOTIFY passwordFirstChanged)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    Q_PROPERTY(QString createAccountHint READ createAccountHint CONSTANT)
    Q_PROPERTY(QString forgotLabel READ forgotLabel CONSTANT)
    Q_PROPERTY(QString buildLabel READ buildLabel CONSTANT)
    Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)

public:
    explicit LoginScreenModel(QObject* parent = nullptr);
    ~LoginScreenModel() override;

    QString reason() const { return m_reason; }
    void setReason(const QString& reason);
    QString title() const { return QStringLiteral("Anmelden"); }
    QString notice() const { return loginReasonText(m_reason).value_or(QString()); }
    bool noticeIsRevocation() const { return isRevocationReason(m_reason); }
    QString email() const { return m_email; }
    bool passwordFirst() const { return m_emailFromLastSignIn; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString emailLabel() const { return QStringLiteral("E-Mail"); }
    QString passwordLabel() const { return QStringLiteral("Passwort"); }
    QString submitLabel() const { return QStringLiteral("Einloggen"); }
    QString createAccountHint() const;
    QString forgotLabel() const { return QStringLiteral("Passwort vergessen?"); }
    QString buildLabel() const;
    QString lockGlyph() const;

    // The button or Enter: one sign-in at a time.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void forgotPassword();

Q_SIGNALS:
    // Its own signal: the fields' focus follows it, and a typed letter must not move the focus.
    void passwordFirstChanged();

protected:
    void arrived(LoginResult result) override;
    void started() override;

private:
    // Once the teacher types the password (the e-mail may be filled in from the last sign-in),
    // the sign-in's slow preparation begins.
    void passwordTyped();

    QString m_reason;
    QString m_email;
    bool m_emailFromLastSignIn = false;
    QString m_password;
    bool m_prepared = false;
};

}  // namespace sorvantik
