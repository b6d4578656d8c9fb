/*
 * Unlocks the device vault by PIN or biometrics and takes the user back to where they were. Both
 * ways meet in tryUnlock, which runs one attempt at a time, none during a lockout, and sorts the
 * results. An opened vault yields a dek that open hands to the device lock controller; resume then
 * restores the saved locations. syncLockout reads the waiting time from the vault, and a
 * one-second timer counts down to its end. After an await the screen may be gone, so the
 * coroutines check for it before touching members.
 */
#include "app/features/account/lock/lock_screen_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/router/resume_targets.h"
#include "app/core/router/router_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/core/login_reason.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

namespace sorvantik {

namespace {

const QString kUnlockFailed = QStringLiteral("Entsperren fehlgeschlagen.");

}  // namespace

QString pinDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Compares with ASCII digits, as QChar::isDigit would also let digits of other scripts
        // through. "12a-3" becomes "123".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

LockScreenModel::LockScreenModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &LockScreenModel::tick);
    watch(localVaultServiceProvider, [this](const std::shared_ptr<LocalVaultService>&) {
        // The watch may deliver again; the flag keeps the set-up, and with it the automatic
        // biometric prompt, to once per screen.
        if (!m_started) {
            m_started = true;
            start();
        }
    });
}

QString LockScreenModel::lockGlyph() const
{
    return iconText(materialIcon<"lock">());
}

QString LockScreenModel::pinGlyph() const
{
    return iconText(materialIcon<"pin">());
}

QString LockScreenModel::fingerprintGlyph() const
{
    return iconText(materialIcon<"fingerprint">());
}

void LockScreenModel::setPin(const QString& text)
{
    const QString digits = pinDigits(text);
    if (digits == m_pin) {
        // A dropped character still has to leave the field.
        if (digits != text) {
            Q_EMIT pinChanged();
        }
        return;
    }
    m_pin = digits;
    Q_EMIT pinChanged();
}

int LockScreenModel::remainingSeconds() const
{
    // Rounds down: 4999 ms show as 4, and the last 900 ms as 0.
    return static_cast<int>(m_remainingMs / 1000);
}

QString LockScreenModel::countdownText() const
{
    if (!waiting()) {
        return {};
    }
    return QStringLiteral("Zu viele Versuche – in ") + QString::number(remainingSeconds())
           + QStringLiteral("s erneut.");
}

void LockScreenModel::start()
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    // A failed read is only logged, so the steps below still run and the PIN can still be used.
    try {
        m_biometricShown = root->read(localVaultServiceProvider)->isBiometricEnabled();
        Q_EMIT changed();
    } catch (...) {
        AppLogger::warn(QStringLiteral("Gerätesperre nicht lesbar"), LogArea::auth, std::current_exception());
    }
    QPointer<LockScreenModel> self(this);
    root->read(frameSchedulerProvider)->afterFrame(this, [self] {
        if (!self) {
            return;
        }
        // The wait is read from the vault and not kept in this model, so a newly opened screen
        // picks up a lockout that is still running.
        detach(self->syncLockout(), LogArea::auth, QStringLiteral("Wartezeit lesen"));
        detach(self->promptBiometric(), LogArea::auth, QStringLiteral("Biometrie anbieten"));
    });
}

Instant LockScreenModel::now() const
{
    Container* root = container();
    return root ? root->read(clockProvider)->now() : Instant::now();
}

void LockScreenModel::submit()
{
    if (m_pin.isEmpty()) {
        return;
    }
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    // The action owns its copies of PIN and vault, so clearing the field or leaving the screen
    // does not touch a running attempt.
    const QString pin = m_pin;
    detach(tryUnlock([vault, pin] { return vault->unlockWithPin(pin); }, false), LogArea::auth,
           QStringLiteral("Entsperren"));
}

void LockScreenModel::unlockWithBiometric()
{
    detach(promptBiometric(), LogArea::auth, QStringLiteral("Biometrie anbieten"));
}

QCoro::Task<void> LockScreenModel::promptBiometric()
{
    QPointer<LockScreenModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    // Asked again at each prompt; m_biometricShown holds only what was read at the start.
    if (!vault->isBiometricEnabled()) {
        co_return;
    }
    const bool usable = co_await vault->canUseBiometric();
    if (!self || !usable) {
        co_return;
    }
    const UnlockAction action = [vault] { return vault->unlockWithBiometric(); };
    co_await self->tryUnlock(action, true);
}

// The action is taken by value, so the coroutine's frame keeps its captures alive across the
// await.
QCoro::Task<void> LockScreenModel::tryUnlock(UnlockAction action, bool silentOnFail)
{
    // An attempt while another runs or during a lockout is dropped without a message, for PIN and
    // biometrics alike.
    if (m_busy || waiting()) {
        co_return;
    }
    QPointer<LockScreenModel> self(this);
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    std::optional<VaultUnlock> result;
    try {
        result = co_await action();
    } catch (...) {
        AppLogger::error(QStringLiteral("Entsperren fehlgeschlagen"), LogArea::auth, std::current_exception());
        if (self && isMounted(self)) {
            self->fail(kUnlockFailed);
        }
        co_return;
    }
    // The screen went during the attempt, so nobody will take the dek over; it is zeroed here
    // instead of staying in memory.
    if (!self || !isMounted(self)) {
        if (auto* opened = std::get_if<VaultOpened>(&*result)) {
            opened->dek.zero();
        }
        co_return;
    }
    if (std::holds_alternative<NoVault>(*result)) {
        // m_busy stays set on the branches that leave for the login, so no further attempt starts
        // while the page is being replaced.
        goTo(QStringLiteral("/login"));
        SnackbarHelper::showInfo(QStringLiteral("Die Geräte-Sperre war nicht mehr eingerichtet; deine Daten bleiben "
                                                "auf dem Gerät."));
    } else if (std::holds_alternative<BiometricNotUsed>(*result)) {
        // No failed attempt from the user's view: no error text, and a PIN already typed stays in
        // the field.
        m_busy = false;
        Q_EMIT changed();
    } else if (std::holds_alternative<LockedOut>(*result)) {
        m_busy = false;
        // No error text is set here; the countdown that syncLockout starts gives the reason.
        setPin(QString());
        Q_EMIT changed();
        co_await syncLockout();
    } else if (std::holds_alternative<VaultWiped>(*result)) {
        goTo(QStringLiteral("/login"));
        SnackbarHelper::showInfo(QStringLiteral("Zu viele Fehlversuche – die Geräte-Sperre wurde zurückgesetzt. Melde "
                                                "dich neu an; deine Daten bleiben auf dem Gerät."));
    } else if (std::holds_alternative<WrongPin>(*result)) {
        m_busy = false;
        setPin(QString());
        if (!silentOnFail) {
            m_error = QStringLiteral("Falscher PIN. Bitte erneut versuchen.");
        }
        Q_EMIT changed();
        // The wrong PIN may just have brought on a wait, so the state is read again.
        co_await syncLockout();
    } else if (auto* opened = std::get_if<VaultOpened>(&*result)) {
        co_await open(std::move(opened->dek));
    }
}

QCoro::Task<void> LockScreenModel::open(UnlockedDek dek)
{
    QPointer<LockScreenModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        dek.zero();
        co_return;
    }
    std::optional<UnlockOutcome> outcome;
    std::shared_ptr<DeviceLockController> lock;
    try {
        lock = root->notifier(deviceLockControllerProvider);
        // Asked before markUnlocked, so the screen shows the restore during the await and not only
        // after it.
        if (lock->restoreRunning()) {
            m_restoring = true;
            Q_EMIT changed();
        }
        outcome = co_await lock->markUnlocked(std::move(dek));
    } catch (...) {
        // Covers a throw before the dek was handed over, such as from the controller lookup; after
        // the move it only reaches what the move left here.
        dek.zero();
        AppLogger::error(QStringLiteral("Entsperren fehlgeschlagen"), LogArea::auth, std::current_exception());
        if (self && isMounted(self)) {
            self->m_restoring = false;
            self->fail(kUnlockFailed);
        }
        co_return;
    }
    // The controller was given the dek above, so unlike in tryUnlock there is nothing to zero
    // here.
    if (!self || !isMounted(self)) {
        co_return;
    }
    m_busy = false;
    m_restoring = false;
    Q_EMIT changed();
    if (std::holds_alternative<UnlockDiscarded>(*outcome)) {
        setPin(QString());
        m_error = QStringLiteral("Die App wurde verlassen, bevor sie entsperrt war.");
        Q_EMIT changed();
    } else if (const auto* without = std::get_if<UnlockWithoutSession>(&*outcome)) {
        // The vault opened but there is no session to go on with; the login location carries the
        // reason along.
        goTo(loginLocation(without->reason));
    } else {
        resume();
    }
}

void LockScreenModel::resume()
{
    Container* root = container();
    const std::shared_ptr<Router> router = root->read(routerProvider);
    const std::shared_ptr<const ResumeTarget> target = root->notifier(deviceLockControllerProvider)->takeResumeTarget();
    if (!target) {
        router->go(QStringLiteral("/dashboard"));
        return;
    }
    const QStringList locations = resumeLocations(*target);
    if (locations.isEmpty()) {
        router->go(QStringLiteral("/dashboard"));
        return;
    }
    const RouteExtra extra = target;
    // With locations a, b and c, a is opened now, and b and c are pushed on top of it in that
    // order after the frame. Each gets the same target as its extra.
    router->go(locations.first(), extra);
    if (locations.size() == 1) {
        return;
    }
    const QStringList later = locations.mid(1);
    const std::shared_ptr<IFrameScheduler> frames = root->read(frameSchedulerProvider);
    // The screen is gone by the next frame; the router stays.
    frames->afterFrame(router.get(), [router, later, extra] {
        for (const QString& location : later) {
            detach(router->push(location, extra), LogArea::auth, QStringLiteral("Fortsetzen nach dem Entsperren"));
        }
    });
}

QCoro::Task<void> LockScreenModel::syncLockout()
{
    QPointer<LockScreenModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    const LockAttemptState state = co_await vault->attemptState();
    if (!self || !isMounted(self)) {
        co_return;
    }
    const Instant current = now();
    // An end exactly at the current time still counts as waiting, with 0 ms left; the first tick
    // then clears it.
    if (state.until && !state.until->isBefore(current)) {
        m_until = state.until;
        // The count is in microseconds: 30 s are 30000000, giving 30000 ms here and 30 in
        // remainingSeconds.
        m_remainingMs = state.until->since(current).count() / 1000;
        m_countdown.start();
    } else {
        // The timer is not stopped here. If it is running, its next tick finds no end time and
        // stops it.
        m_until.reset();
        m_remainingMs = 0;
    }
    Q_EMIT changed();
}

void LockScreenModel::tick()
{
    // Worked out from the end time instead of taking off a second per tick, so late or skipped
    // timeouts do not lengthen the wait.
    const qint64 left = m_until ? m_until->since(now()).count() / 1000 : 0;
    if (left <= 0) {
        m_countdown.stop();
        m_until.reset();
        m_remainingMs = 0;
    } else {
        m_remainingMs = left;
    }
    Q_EMIT changed();
}

void LockScreenModel::fail(const QString& text)
{
    m_busy = false;
    setPin(QString());
    m_error = text;
    Q_EMIT changed();
}

void LockScreenModel::goTo(const QString& location)
{
    if (Container* root = container()) {
        root->read(navigatorProvider)->go(location);
    }
}

void LockScreenModel::forgotPin()
{
    if (m_busy) {
        return;
    }
    detach(resetLock(), LogArea::auth, QStringLiteral("Sperre zurücksetzen"));
}

QCoro::Task<void> LockScreenModel::resetLock()
{
    QPointer<LockScreenModel> self(this);
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        this, QStringLiteral("PIN vergessen?"),
        QStringLiteral("Du kannst dich stattdessen mit deinem Passwort (oder den 12 Wiederherstellungs-Wörtern) neu "
                       "anmelden. Die lokale Sperre wird dabei zurückgesetzt – deine Daten bleiben erhalten."),
        QStringLiteral("Neu anmelden"));
    // The screen may have gone or lost its container while the dialog was open, so both are
    // checked before the vault is fetched.
    if (!confirmed || !self || self->container() == nullptr) {
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = self->container()->read(localVaultServiceProvider);
    try {
        // The login opens only once the wipe went through; a failure keeps the user on this screen
        // with an error text.
        co_await vault->wipeVaultArtifacts();
    } catch (...) {
        AppLogger::error(QStringLiteral("Das Zurücksetzen der Sperre scheiterte"), LogArea::auth,
                         std::current_exception());
        if (self && isMounted(self)) {
            self->m_error = QStringLiteral("Zurücksetzen fehlgeschlagen.");
            Q_EMIT self->changed();
        }
        co_return;
    }
    if (self && isMounted(self)) {
        self->goTo(QStringLiteral("/login"));
    }
}

}  // namespace sorvantik
