/*
 * Asks for the recovery words, has the gate service check them, and either shows an error or moves
 * on to the dashboard or onboarding. check() starts the coroutine run(), which marks the model
 * busy, takes the words out of the field and waits for the service; recoveryCheckError() then
 * decides between the two outcomes. The busy flag holds back a second check, the help toggle and
 * the logout until the result is in, while opening the account page does not look at it. Since the
 * page may close in between, run() tests whether the model still exists before it touches members
 * again.
 */
#include "app/features/account/recovery/recovery_check_model.h"

#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/auth/recovery_gate_service.h"
#include "app/core/platform/external_link.h"
#include "app/core/platform/website_links.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/utils/mounted.h"
#include "packages/observability/fire_in_session.h"
#include "packages/crypto/secure_memory.h"

#include <QPointer>

namespace sorvantik {

namespace {

// Holds the launcher while the browser is asked.
QCoro::Task<void> openAccountManagement(std::shared_ptr<UrlLauncher> launcher)
{
    co_await openExternal(*launcher, accountUri(), LogArea::recovery, QStringLiteral("Kontoverwaltung"));
}

}  // namespace

std::optional<QString> recoveryCheckError(const RecoveryCheckResult& result)
{
    if (std::holds_alternative<CheckVerified>(result)) {
        return std::nullopt;
    }
    if (std::holds_alternative<CheckWordsInvalid>(result)) {
        return QStringLiteral("Das ist keine gültige 12-Wort-Folge – prüfe Schreibweise und Anzahl.");
    }
    if (std::holds_alternative<CheckWordsWrong>(result)) {
        return QStringLiteral("Die Wörter stimmen nicht mit deinem Konto überein – prüfe die Reihenfolge.");
    }
    if (const auto* locked = std::get_if<CheckLocked>(&result)) {
        return RecoveryGateService::recoveryLockText(locked->waitingTime);
    }
    // std::get throws when another alternative is held, so this line relies on the four tests
    // above covering all the rest. A new result type needs its own branch before it.
    return std::get<CheckFailed>(result).message;
}

RecoveryCheckModel::RecoveryCheckModel(QObject* parent)
    : RootScopedViewModel(parent)
{
}

RecoveryCheckModel::~RecoveryCheckModel()
{
    // Leaving the page: what was typed and not handed over goes with it.
    secureWipeIfSole(m_words);
}

QString RecoveryCheckModel::text() const
{
    return QStringLiteral(
        "Bei der Registrierung hast du 12 Wiederherstellungs-Wörter erhalten (z.\u00A0B. auf deinem "
        "Mappe-Blatt). Gib sie einmal ein – damit ist sicher, dass sie wirklich aufbewahrt sind. Ohne "
        "sie und ohne Passwort wären deine Daten unwiederbringlich.");
}

QString RecoveryCheckModel::helpText() const
{
    // Shows the same accountUri() that openAccountPage() opens, so text and button name one
    // address.
    return QStringLiteral("Ohne die Wörter kann dieses Konto nicht genutzt werden – es ist aber noch leer. Lösche es "
                          "unter ")
           + displayAddress(accountUri())
           + QStringLiteral(" und registriere dich neu; dabei bekommst du neue Wörter zum sicheren Aufbewahren.");
}

QString RecoveryCheckModel::manageLabel() const
{
    return QStringLiteral("Konto auf ") + websiteDomain() + QStringLiteral(" verwalten");
}

void RecoveryCheckModel::setWords(const QString& words)
{
    if (words != m_words) {
        m_words = words;
        Q_EMIT changed();
    }
}

void RecoveryCheckModel::check()
{
    if (!m_busy) {
        detach(run(), LogArea::recovery, QStringLiteral("Wörter prüfen"));
    }
}

QCoro::Task<void> RecoveryCheckModel::run()
{
    // Turns null when the model is destroyed during the wait; `this` alone would give no sign of
    // that.
    QPointer<RecoveryCheckModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    const std::shared_ptr<RecoveryGateService> gate = root->read(recoveryGateServiceProvider);
    // Set before the first co_await: a QCoro task runs at once up to there, so a second check()
    // already finds the flag.
    m_busy = true;
    m_error.clear();
    // The check has the words now; the field keeps no copy of them.
    const QString words = std::exchange(m_words, QString());
    Q_EMIT changed();
    std::optional<RecoveryCheckResult> outcome;
    try {
        outcome = co_await gate->checkWords(words);
    } catch (...) {
        // An unexpected failure is shown like a failed check: nothing may stay busy.
        outcome = CheckFailed{describeError(std::current_exception())};
    }
    // No member may be touched past this point unless the model is still there and mounted.
    if (!self || !isMounted(self)) {
        co_return;
    }
    const RecoveryCheckResult& result = *outcome;
    // No error text means verified. Otherwise the error appears with an emptied field, and the
    // words are typed again.
    if (const std::optional<QString> error = recoveryCheckError(result)) {
        m_error = *error;
    } else {
        const bool onboarded = root->read(onboardingStoreProvider)->isCompleted();
        root->read(navigatorProvider)->go(onboarded ? QStringLiteral("/dashboard") : QStringLiteral("/onboarding"));
    }
    // go() can close this very page, so the model is checked again before its members are used.
    if (self && isMounted(self)) {
        m_busy = false;
        Q_EMIT changed();
    }
}

void RecoveryCheckModel::toggleHelp()
{
    if (!m_busy) {
        m_helpShown = !m_helpShown;
        Q_EMIT changed();
    }
}

void RecoveryCheckModel::openAccountPage()
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    const std::shared_ptr<UrlLauncher> launcher = root->read(platformEngineProvider).plugins->urlLauncher;
    if (!launcher) {
        return;
    }
    detach(openAccountManagement(launcher), LogArea::recovery, QStringLiteral("Kontoverwaltung öffnen"));
}

void RecoveryCheckModel::logout()
{
    if (Container* root = container(); root != nullptr && !m_busy) {
        detach(performLogout(this, *root), LogArea::auth, QStringLiteral("Abmelden"));
    }
}

}  // namespace sorvantik
