/*
 * Backs the "/login" page: it holds the typed e-mail and password, turns a reason code into a
 * German notice and hands the credentials to the shared sign-in controller. started() takes over
 * the page's reason and the stored last user. The first non-empty password starts the service's
 * preparation ahead of submit(). The result comes back through arrived(), which maps it to a
 * route; the recovery page uses the same mapping, so both ways in end at the same places.
 */
#include "app/features/account/login_screen_model.h"

#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/platform/website_links.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/route_page.h"
#include "app/core/theme/material_icon.h"
#include "packages/core/login_reason.h"
#include "packages/observability/fire_in_session.h"
#include "sorvantik/build_info.h"
#include "packages/crypto/secure_memory.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace sorvantik {

// Parses the wire code first, so an unknown code gives no text rather than a generic one; notice()
// then turns that into an empty string. The switch has no default branch, and the return behind it
// covers a value outside the listed cases.
std::optional<QString> loginReasonText(const QString& wire)
{
    const std::optional<LoginReason> reason = loginReasonFromWire(wire);
    if (!reason) {
        return std::nullopt;
    }
    switch (*reason) {
    case LoginReason::signedOut:
        return QStringLiteral("Du hast dich von diesem Gerät abgemeldet. Deine Daten bleiben auf dem Server und werden "
                              "beim nächsten Login geladen.");
    case LoginReason::revokedDevice:
        return QStringLiteral("Dieses Gerät wurde über die Kontoverwaltung abgemeldet. Deine Daten bleiben erhalten – "
                              "melde dich einfach neu an.");
    case LoginReason::revokedAll:
        return QStringLiteral("Es wurden alle Geräte dieses Kontos abgemeldet („Auf allen Geräten abmelden\" in der "
                              "Kontoverwaltung). Bitte melde dich neu an – deine Daten bleiben erhalten.");
    case LoginReason::credentialsChanged:
        return QStringLiteral("Das Passwort dieses Kontos wurde geändert oder zurückgesetzt. Bitte melde dich mit dem "
                              "aktuellen Passwort neu an – deine Daten bleiben erhalten.");
    case LoginReason::sessionRevoked:
        return QStringLiteral("Die Anmeldung dieses Geräts wurde beendet – über die Kontoverwaltung oder durch eine "
                              "Passwortänderung. Bitte melde dich neu an. Deine Daten bleiben auf diesem Gerät "
                              "erhalten.");
    case LoginReason::expired:
        return QStringLiteral("Deine Sitzung ist abgelaufen – bitte melde dich neu an.");
    }
    return std::nullopt;
}

// False for an unknown code as well: the optional is tested before it is dereferenced.
bool isRevocationReason(const QString& wire)
{
    const std::optional<LoginReason> reason = loginReasonFromWire(wire);
    return reason && isRevocation(*reason);
}

// A pending crypto setup has no return of its own: it leaves the switch and takes the route behind
// it, so a value not listed here would also lead to "/crypto-bootstrap" instead of skipping that
// step.
QString locationAfterLogin(LoginResult result)
{
    switch (result) {
    case LoginResult::successNeedsOnboarding:
        return QStringLiteral("/onboarding");
    case LoginResult::successExistingUser:
        return QStringLiteral("/dashboard");
    case LoginResult::cryptoPending:
        break;
    }
    return QStringLiteral("/crypto-bootstrap");
}

LoginScreenModel::LoginScreenModel(QObject* parent)
    : AuthScreenModel(parent)
{
}

LoginScreenModel::~LoginScreenModel()
{
    // Leaving the page: what was typed and not handed over goes with it.
    secureWipeIfSole(m_password);
}

void LoginScreenModel::started()
{
    if (RoutePage* page = RoutePage::of(this)) {
        if (const std::optional<QString> reason = page->reason()) {
            setReason(*reason);
        }
    }
    if (Container* root = container()) {
        if (const std::optional<QString> last = root->read(appPrefsProvider)->read(PrefKeys::lastLoggedInUser)) {
            // A stored name of blanks counts as none, so the e-mail field keeps the focus. The
            // flag is set before the signal below, because passwordFirst() returns it to whoever
            // reads the property then.
            m_emailFromLastSignIn = !last->trimmed().isEmpty();
            setEmail(*last);
            Q_EMIT passwordFirstChanged();
        }
    }
}

void LoginScreenModel::arrived(LoginResult result)
{
    go(locationAfterLogin(result));
}

void LoginScreenModel::setReason(const QString& reason)
{
    // Setting the same value emits nothing, which keeps a bound field from echoing its own change
    // back.
    if (reason == m_reason) {
        return;
    }
    m_reason = reason;
    Q_EMIT changed();
}

void LoginScreenModel::setEmail(const QString& email)
{
    if (email == m_email) {
        return;
    }
    m_email = email;
    Q_EMIT changed();
}

void LoginScreenModel::setPassword(const QString& password)
{
    if (password == m_password) {
        return;
    }
    m_password = password;
    Q_EMIT changed();
    passwordTyped();
}

void LoginScreenModel::passwordTyped()
{
    Container* root = container();
    // Runs once per model: with "a" typed the flag is set, and clearing the field and typing again
    // does nothing more. Without a container the flag stays unset, so the next change tries again.
    if (m_prepared || root == nullptr || m_password.isEmpty()) {
        return;
    }
    m_prepared = true;
    root->read(authServiceProvider)->prepareSignIn();
}

QString LoginScreenModel::createAccountHint() const
{
    return QStringLiteral("Konto erstellen auf ") + websiteDomain();
}

QString LoginScreenModel::buildLabel() const
{
    return QStringLiteral("build ") + QString::fromLatin1(buildinfo::kBuildId).left(7);
}

QString LoginScreenModel::lockGlyph() const
{
    return iconText(materialIcon<"lock">());
}

void LoginScreenModel::submit()
{
    if (loading()) {
        return;
    }
    const QString email = m_email.trimmed();
    // Only the e-mail is trimmed; blanks in a password are part of it, so a password of one space
    // passes this check.
    if (email.isEmpty() || m_password.isEmpty()) {
        SnackbarHelper::showError(QStringLiteral("Bitte E-Mail und Passwort eingeben."));
        return;
    }
    const std::shared_ptr<AuthController> auth = controller();
    if (!auth) {
        return;
    }
    // Ends the autofill context with saving requested.
    QGuiApplication::inputMethod()->commit();
    // The password field turns read-only as the sign-in starts (loading), before it is emptied: a
    // read-only field's label moves back at once, with no frames drawn beside the key derivation.
    // (Only that field: each switch of a field's read-only state asks the clipboard for its text.)
    detach(auth->login(email, m_password), LogArea::auth, QStringLiteral("Anmeldung"));
    // The sign-in has the password now; the field keeps no copy of it.
    m_password = QString();
    // The e-mail stays in place, so after a failed sign-in only the password is typed again.
    Q_EMIT changed();
}

void LoginScreenModel::forgotPassword()
{
    if (!loading()) {
        go(QStringLiteral("/forgot-password"));
    }
}

}  // namespace sorvantik
