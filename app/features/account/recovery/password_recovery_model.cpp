/*
 * Collects e-mail, recovery words and a new password twice, checks them locally and passes them to
 * the shared sign-in controller. submit() normalises the words first, since the check counts them,
 * and empties the secret fields only once the check has passed and a controller is there. The
 * result then arrives like that of a normal sign-in and leads to the same routes.
 */
#include "app/features/account/recovery/password_recovery_model.h"

#include "app/core/auth/recovery_gate_service.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/theme/material_icon.h"
#include "app/features/account/login_screen_model.h"
#include "packages/observability/fire_in_session.h"
#include "packages/crypto/secure_memory.h"

namespace sorvantik {

std::optional<QString> recoveryInputError(const QString& email, const QString& words, const QString& newPassword,
                                          const QString& repeat)
{
    const QString missing = QStringLiteral("Bitte E-Mail, Wiederherstellungs-Schlüssel und neues Passwort eingeben.");
    if (email.isEmpty() || words.isEmpty() || newPassword.isEmpty()) {
        return missing;
    }
    // Counts on single blanks between the words: split() keeps empty parts, so twelve words with
    // one doubled blank would give 13 parts and be refused.
    if (words.split(QLatin1Char(' ')).size() != 12) {
        return QStringLiteral("Der Wiederherstellungs-Schlüssel besteht aus genau 12 Wörtern.");
    }
    // size() counts UTF-16 units: seven plain letters fail and eight pass, while a character
    // outside the basic plane counts as two.
    if (newPassword.size() < 8) {
        return QStringLiteral("Das neue Passwort muss mindestens 8 Zeichen haben.");
    }
    // Comes after the length check, so a short password that is also repeated wrongly is reported
    // as too short.
    if (newPassword != repeat) {
        return QStringLiteral("Die Passwörter stimmen nicht überein.");
    }
    return std::nullopt;
}

PasswordRecoveryModel::PasswordRecoveryModel(QObject* parent)
    : AuthScreenModel(parent)
{
}

PasswordRecoveryModel::~PasswordRecoveryModel()
{
    // Leaving the page: what was typed and not handed over goes with it.
    secureWipeIfSole(m_words);
    secureWipeIfSole(m_newPassword);
    secureWipeIfSole(m_repeat);
}

QString PasswordRecoveryModel::intro() const
{
    return QStringLiteral(
        "Gib deine 12 Wörter ein und wähle ein neues Passwort. Deine Daten bleiben erhalten.\n\nOhne die "
        "12 Wörter ist eine Wiederherstellung nicht möglich: Deine Inhalte sind "
        "Ende-zu-Ende-verschlüsselt, und den Schlüssel dafür hast nur du.");
}

QString PasswordRecoveryModel::keyGlyph() const
{
    return iconText(materialIcon<"vpn_key">());
}

void PasswordRecoveryModel::setEmail(const QString& text)
{
    if (text != m_email) {
        m_email = text;
        Q_EMIT changed();
    }
}

void PasswordRecoveryModel::setWords(const QString& text)
{
    if (text != m_words) {
        m_words = text;
        Q_EMIT changed();
    }
}

void PasswordRecoveryModel::setNewPassword(const QString& text)
{
    if (text != m_newPassword) {
        m_newPassword = text;
        Q_EMIT changed();
    }
}

void PasswordRecoveryModel::setRepeat(const QString& text)
{
    if (text != m_repeat) {
        m_repeat = text;
        Q_EMIT changed();
    }
}

void PasswordRecoveryModel::submit()
{
    if (loading()) {
        return;
    }
    const QString email = m_email.trimmed();
    const QString words = RecoveryGateService::normalize(m_words);
    // An error leaves the fields untouched, so only the wrong one needs correcting.
    if (const std::optional<QString> error = recoveryInputError(email, words, m_newPassword, m_repeat)) {
        SnackbarHelper::showError(*error);
        return;
    }
    if (const std::shared_ptr<AuthController> auth = controller()) {
        // The recovery has words and password now; the fields keep no copy of them.
        const QString newPassword = std::exchange(m_newPassword, QString());
        // `words` is a normalised string of its own, so clearing the field does not empty what is
        // sent. The repeat served only the comparison and is not passed on.
        m_words.clear();
        m_repeat.clear();
        Q_EMIT changed();
        detach(auth->recover(email, words, newPassword), LogArea::auth, QStringLiteral("Wiederherstellung"));
    }
}

void PasswordRecoveryModel::back()
{
    if (!loading()) {
        go(QStringLiteral("/login"));
    }
}

void PasswordRecoveryModel::arrived(LoginResult result)
{
    go(locationAfterLogin(result));
}

}  // namespace sorvantik
