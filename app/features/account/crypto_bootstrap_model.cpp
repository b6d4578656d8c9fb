/*
 * Takes a new account through its recovery words: show them, have them typed back, finish the
 * set-up and route on by the server's status. start reads the words from the bootstrap service
 * once, and the destructor clears that service if the set-up never finished. finish starts run,
 * which completes the set-up, sends the words for their check and then goes to the dashboard, the
 * onboarding or the login. The coroutines keep a QPointer to the model, because the screen can be
 * gone after an await.
 */
#include "app/features/account/crypto_bootstrap_model.h"

#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/auth/recovery_gate_service.h"
#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/network/failures/crypto_bootstrap_conflict_exception.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/session/user_status.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace sorvantik {

bool wordsConfirmed(const QString& typed, const QString& words)
{
    // Only the ends are trimmed: " a b " confirms "a b", but a double space inside or a capital
    // letter does not. Blank words confirm nothing, otherwise an empty field would match them.
    return !words.trimmed().isEmpty() && typed.trimmed() == words.trimmed();
}

namespace {

// The words just typed back are the account's one-time check of its recovery words: they go to the
// server as the check screen sends them, so the gate does not ask for them again right after the
// set-up. A check that does not pass only means the gate asks later; the set-up stands.
QCoro::Task<std::optional<QString>> completeAndCheckWords(std::shared_ptr<AuthController> controller,
                                                          std::shared_ptr<RecoveryGateService> gate, QString words)
{
    auto completing = controller->completeCryptoBootstrap();
    std::optional<QString> failure = co_await std::move(completing);
    if (failure) {
        co_return failure;
    }
    // Only the check is caught here. An exception from the set-up above has to get through, since
    // run recognises the conflict by its type.
    try {
        auto checking = gate->checkWords(std::move(words));
        const RecoveryCheckResult result = co_await std::move(checking);
        if (!std::holds_alternative<CheckVerified>(result)) {
            AppLogger::warn(QStringLiteral("Wörter-Prüfung nach der Einrichtung nicht bestanden – die Prüfung folgt"),
                            LogArea::recovery);
        }
    } catch (...) {
        AppLogger::warn(QStringLiteral("Wörter-Prüfung nach der Einrichtung fehlgeschlagen – die Prüfung folgt"),
                        LogArea::recovery, std::current_exception());
    }
    co_return std::nullopt;
}

}  // namespace

CryptoBootstrapModel::CryptoBootstrapModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(cryptoBootstrapServiceProvider, [this](const std::shared_ptr<CryptoBootstrapService>& service) {
        // The watch may deliver again; keeping the first service means the words on the screen do
        // not change while the user notes them.
        if (!m_service) {
            m_service = service;
            start();
        }
    });
}

CryptoBootstrapModel::~CryptoBootstrapModel()
{
    // Words shown but not confirmed are gone for good.
    if (m_service && !m_finished) {
        m_service->clear();
    }
}

void CryptoBootstrapModel::start()
{
    Container* root = container();
    // Without a key in the service there is no set-up to continue: m_words stays empty, ready
    // stays false and the user goes to the login.
    if (!m_service->kek()) {
        QPointer<CryptoBootstrapModel> self(this);
        // Routing waits until after the frame, so the screen is not replaced while it is still
        // coming up.
        root->read(frameSchedulerProvider)->afterFrame(this, [self] {
            if (self) {
                self->go(QStringLiteral("/login"));
            }
        });
        return;
    }
    m_words = m_service->words();
    Q_EMIT changed();
}

QString CryptoBootstrapModel::warning() const
{
    return QStringLiteral("Mit diesen 12 Wörtern kommst du wieder an deine Daten, wenn du dein Passwort vergisst. Wir "
                          "speichern sie nicht – verlierst du Passwort und Wörter, sind deine Daten nicht "
                          "wiederherstellbar.");
}

void CryptoBootstrapModel::setNoted(bool noted)
{
    if (noted == m_noted) {
        return;
    }
    m_noted = noted;
    Q_EMIT changed();
}

void CryptoBootstrapModel::setTyped(const QString& typed)
{
    if (typed == m_typed) {
        return;
    }
    m_typed = typed;
    Q_EMIT changed();
}

QString CryptoBootstrapModel::keyGlyph() const
{
    return iconText(materialIcon<"key">());
}

QString CryptoBootstrapModel::copyGlyph() const
{
    return iconText(materialIcon<"content_copy">());
}

QString CryptoBootstrapModel::checklistGlyph() const
{
    return iconText(materialIcon<"checklist">());
}

void CryptoBootstrapModel::copyWords()
{
    if (!m_words) {
        return;
    }
    QGuiApplication::clipboard()->setText(*m_words);
    SnackbarHelper::showInfo(QStringLiteral("In die Zwischenablage kopiert."));
}

void CryptoBootstrapModel::showVerification()
{
    // The tick is checked here as well as in the view. Only a real switch emits verifyingChanged,
    // because the focus follows it.
    if (m_noted && !m_verifying) {
        m_verifying = true;
        Q_EMIT changed();
        Q_EMIT verifyingChanged();
    }
}

void CryptoBootstrapModel::showKey()
{
    // The tick and the typed text are kept, so going back for another look at the words loses no
    // input.
    if (m_verifying) {
        m_verifying = false;
        Q_EMIT changed();
        Q_EMIT verifyingChanged();
    }
}

void CryptoBootstrapModel::finish()
{
    // canFinish is false while busy, so this also stops a second run during the first.
    if (!canFinish()) {
        return;
    }
    detach(run(), LogArea::auth, QStringLiteral("Schlüssel einrichten"));
}

QCoro::Task<void> CryptoBootstrapModel::run()
{
    QPointer<CryptoBootstrapModel> self(this);
    Container* root = container();
    // Controller, gate and words are fetched before the first await, so the set-up owns what it
    // needs and does not depend on the screen still being there.
    const std::shared_ptr<AuthController> controller = root->notifier(authControllerProvider);
    const std::shared_ptr<RecoveryGateService> gate = root->read(recoveryGateServiceProvider);
    const QString words = m_words.value_or(QString());
    m_busy = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    bool conflict = false;
    try {
        // The lambda is no coroutine itself; it passes copies to one that takes them by value, so
        // the running work does not rest on the lambda's captures.
        const std::function<QCoro::Task<std::optional<QString>>()> action = [controller, gate, words] {
            return completeAndCheckWords(controller, gate, words);
        };
        const QString message = QStringLiteral("Richte sicheren Tresor ein\nund prüfe Schlüssel…");
        failure = co_await DialogHelper::runWithProgress<std::optional<QString>>(this, action, message);
    } catch (const CryptoBootstrapConflictException&) {
        // Only noted here; the message and the routing wait until the model is known to be alive.
        conflict = true;
    }
    if (!self) {
        co_return;
    }
    m_busy = false;
    Q_EMIT changed();
    // m_finished stays false on this path, so the destructor still discards the words that no
    // longer count.
    if (conflict) {
        if (isMounted(self)) {
            SnackbarHelper::showError(
                QStringLiteral("Dieses Konto wurde bereits auf einem anderen Gerät eingerichtet – "
                               "die hier angezeigten Wörter gelten nicht.\nBitte melde dich "
                               "erneut an."));
            go(QStringLiteral("/login"));
        }
        co_return;
    }
    // The screen stays with its words and the typed text, so the user can finish again without
    // noting new words.
    if (failure) {
        SnackbarHelper::showError(QStringLiteral("Einrichtung fehlgeschlagen.\nGrund: ") + *failure);
        co_return;
    }
    // Set before the status request: the set-up stands from here on, so a failing request, leaving
    // or the destructor must not treat the words as unconfirmed.
    m_finished = true;
    std::optional<UserStatus> status;
    try {
        const std::shared_ptr<UserApi> users = root->read(userApiProvider);
        const std::optional<nlohmann::ordered_json> map = co_await users->getUserStatus();
        if (map) {
            status = UserStatus::fromStatusMap(*map);
        }
    } catch (...) {
        AppLogger::warn(QStringLiteral("Status nach Krypto-Bootstrap nicht lesbar"), LogArea::auth,
                        std::current_exception());
    }
    if (!self || !isMounted(self)) {
        co_return;
    }
    // A request that threw and one that gave no map both end here. The login takes over instead of
    // a guess between dashboard and onboarding.
    if (!status) {
        SnackbarHelper::showError(QStringLiteral("Server-Status nicht abrufbar – bitte melde dich erneut an."));
        go(QStringLiteral("/login"));
        co_return;
    }
    const std::shared_ptr<OnboardingStore> onboarding = root->read(onboardingStoreProvider);
    // The server's answer is written to the local store in both cases before routing, so a value
    // left on this device does not outlive it.
    if (status->hasCompletedOnboarding) {
        co_await onboarding->setCompleted();
        if (self) {
            self->go(QStringLiteral("/dashboard"));
        }
    } else {
        co_await onboarding->clear();
        if (self) {
            self->go(QStringLiteral("/onboarding"));
        }
    }
}

void CryptoBootstrapModel::leave()
{
    // Once finished there is nothing left to give up, and run does the routing itself.
    if (m_finished) {
        return;
    }
    detach(confirmLeave(), LogArea::auth, QStringLiteral("Einrichtung abbrechen"));
}

QCoro::Task<void> CryptoBootstrapModel::confirmLeave()
{
    QPointer<CryptoBootstrapModel> self(this);
    ConfirmDialogOptions options;
    // The roles are turned round in this dialog: its confirm button gives up the set-up and its
    // cancel button carries on, hence the explicit label.
    options.cancelLabel = QStringLiteral("Weiter einrichten");
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        this, QStringLiteral("Einrichtung abbrechen?"),
        QStringLiteral("Die angezeigten Wörter werden damit ungültig. Beim nächsten Anmelden bekommst du neue."),
        QStringLiteral("Abbrechen und abmelden"), options);
    // This only routes away; the words are discarded by the destructor, since m_finished is still
    // false.
    if (confirmed && self && isMounted(self)) {
        self->go(QStringLiteral("/login"));
    }
}

void CryptoBootstrapModel::go(const QString& location)
{
    if (Container* root = container()) {
        root->read(navigatorProvider)->go(location);
    }
}

}  // namespace sorvantik
