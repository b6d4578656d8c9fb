/*
 * Drives the device-lock settings: each switch or button starts a detached coroutine that asks for
 * a PIN or reads the session, hands the change to the vault, and reports the outcome as a toast.
 * PIN-checked changes to an existing lock go through change(), which also handles a vanished
 * vault, while enrolment calls the vault directly. The model, and the container it reads from, may
 * be gone after any suspension, so the flows hold a QPointer and test shown() before touching the
 * screen again. Displayed values come from refresh(), except the lock switch, which follows the
 * watched controller state, and biometric availability, which is probed once.
 */
#include "app/features/account/lock/lock_settings_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/account/lock/pin_dialog.h"
#include "packages/crypto/secure_memory.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

#include <algorithm>

namespace sorvantik {

// Unwraps the outcome in two steps: first success or storage failure, then the reason inside a
// refusal. The std::get relies on both other alternatives having returned already, since it throws
// on a mismatch.
std::optional<QString> lockChangeError(const VaultChange& outcome, Instant now)
{
    if (std::holds_alternative<VaultChanged>(outcome)) {
        return std::nullopt;
    }
    if (std::holds_alternative<VaultChangeFailed>(outcome)) {
        return QStringLiteral("Die Geräte-Sperre ließ sich nicht sicher speichern.");
    }
    const VaultUnlock& refusal = std::get<VaultChangeRefused>(outcome).refusal;
    if (const auto* locked = std::get_if<LockedOut>(&refusal)) {
        // Whole seconds, truncated but never below 1: 29.6 s left shows 29, while 0.4 s left, or a
        // waiting time that has just run out, shows 1 instead of 0 or a negative number.
        const qint64 seconds = std::max<qint64>(1, locked->until.since(now).count() / 1'000'000);
        return QStringLiteral("Zu viele Versuche: in ") + QString::number(seconds) + QStringLiteral("s erneut.");
    }
    if (std::holds_alternative<VaultWiped>(refusal)) {
        return QStringLiteral("Zu viele Fehlversuche: Die Geräte-Sperre ist zurückgesetzt; beim nächsten Start "
                              "meldest du dich neu an.");
    }
    if (std::holds_alternative<NoVault>(refusal)) {
        return QStringLiteral("Die Geräte-Sperre war nicht mehr eingerichtet.");
    }
    // Every refusal not matched above ends here, so a new VaultUnlock alternative would be
    // reported as a wrong PIN until it gets its own branch.
    return QStringLiteral("Falscher PIN.");
}

// The result is the position in kAutoLockChoices: 300 gives 2, while an unlisted 120 gives 1, the
// entry for 60 seconds. The fallback changes only what is displayed; the stored delay stays as it
// is.
int autoLockIndexFor(int seconds)
{
    const auto* found = std::find(std::begin(kAutoLockChoices), std::end(kAutoLockChoices), seconds);
    return found == std::end(kAutoLockChoices) ? 1 : static_cast<int>(found - std::begin(kAutoLockChoices));
}

LockSettingsModel::LockSettingsModel(QObject* parent)
    : ViewModel(parent)
{
    // The one place that sets m_lockEnabled. The enable and disable flows leave it alone, so the
    // switch follows the controller and not the tap.
    watch(deviceLockControllerProvider, [this](const DeviceLockState& state) {
        m_lockEnabled = state.enabled;
        refresh();
        // Later lock changes call this again, but the biometric probe is started just once per
        // model.
        if (!m_checked) {
            m_checked = true;
            detach(checkBiometric(), LogArea::auth, QStringLiteral("Biometrie prüfen"));
        }
    });
}

// The order must match kAutoLockChoices, because the chosen index is used directly to look up the
// seconds.
QStringList LockSettingsModel::autoLockOptions() const
{
    return {QStringLiteral("Sofort"), QStringLiteral("Nach 1 Minute"), QStringLiteral("Nach 5 Minuten"),
            QStringLiteral("Nach 15 Minuten")};
}

QString LockSettingsModel::lockGlyph() const
{
    return iconText(materialIcon<"lock">());
}

QString LockSettingsModel::pinGlyph() const
{
    return iconText(materialIcon<"pin">());
}

QString LockSettingsModel::fingerprintGlyph() const
{
    return iconText(materialIcon<"fingerprint">());
}

QString LockSettingsModel::timerGlyph() const
{
    return iconText(materialIcon<"timer">());
}

QString LockSettingsModel::biometricSubtitle() const
{
    return m_biometricAvailable ? QStringLiteral("Zusätzlich per Face ID / Fingerabdruck entsperren.")
                                : QStringLiteral("Am Gerät nicht verfügbar oder nicht eingerichtet.");
}

// Also used after a cancelled dialog or a failed change. The signal goes out even without a
// container or after a failed read, so bindings read the stored values again and a switch the user
// has already flipped can return to its real position. A throwing read keeps the previous value of
// whatever was not yet assigned.
void LockSettingsModel::refresh()
{
    if (Container* session = container()) {
        try {
            const std::shared_ptr<LocalVaultService> vault = session->read(localVaultServiceProvider);
            m_biometricOn = vault->isBiometricEnabled();
            m_autoLockIndex = autoLockIndexFor(vault->graceSeconds());
        } catch (...) {
            AppLogger::warn(QStringLiteral("Gerätesperre nicht lesbar"), LogArea::auth, std::current_exception());
        }
    }
    Q_EMIT changed();
}

// Flows call this after each suspension that leads back to the screen; a true result also means
// container() is not null, which the unguarded reads after it depend on.
bool LockSettingsModel::shown() const
{
    return isMounted(this) && container() != nullptr;
}

QCoro::Task<void> LockSettingsModel::checkBiometric()
{
    QPointer<LockSettingsModel> self(this);
    Container* session = container();
    if (session == nullptr) {
        co_return;
    }
    // The shared pointer keeps the vault alive across the await even if the session's container
    // goes away meanwhile.
    const std::shared_ptr<LocalVaultService> vault = session->read(localVaultServiceProvider);
    const bool usable = co_await vault->canUseBiometric();
    if (self) {
        self->m_biometricAvailable = usable;
        Q_EMIT self->changed();
    }
}

void LockSettingsModel::setLockEnabled(bool on)
{
    // Setting the switch to the state it already shows must not open a PIN dialog.
    if (on == m_lockEnabled) {
        return;
    }
    if (on) {
        detach(enable(), LogArea::auth, QStringLiteral("Gerätesperre aktivieren"));
    } else {
        detach(disable(), LogArea::auth, QStringLiteral("Gerätesperre deaktivieren"));
    }
}

void LockSettingsModel::changePin()
{
    detach(newPin(), LogArea::auth, QStringLiteral("PIN ändern"));
}

void LockSettingsModel::setBiometric(bool on)
{
    // Until checkBiometric() has reported usable biometrics, requests in both directions are
    // dropped before any PIN is asked for.
    if (!m_biometricAvailable) {
        return;
    }
    detach(switchBiometric(on), LogArea::auth, QStringLiteral("Biometrie umschalten"));
}

void LockSettingsModel::chooseAutoLock(int index)
{
    // Guards the array access below, including the -1 a selection control may report for no
    // selection. Index 2, for example, stores 300 seconds.
    if (index < 0 || index >= static_cast<int>(std::size(kAutoLockChoices))) {
        return;
    }
    detach(storeAutoLock(kAutoLockChoices[index]), LogArea::auth, QStringLiteral("Sperrzeit speichern"));
}

QCoro::Task<void> LockSettingsModel::storeAutoLock(int seconds)
{
    QPointer<LockSettingsModel> self(this);
    Container* session = container();
    if (session == nullptr) {
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = session->read(localVaultServiceProvider);
    co_await vault->setGraceSeconds(seconds);
    if (self) {
        // m_autoLockIndex changes only by reading the delay back from the vault.
        self->refresh();
    }
}

QCoro::Task<void> LockSettingsModel::enable()
{
    QPointer<LockSettingsModel> self(this);
    const std::optional<QString> pin = co_await PinDialogModel::ask(this, QStringLiteral("PIN festlegen"), true);
    if (!pin || !self || !self->shown()) {
        refresh();
        co_return;
    }
    // Read after the dialog and not before it, as the session may have ended while it was open;
    // the shown() test just above makes the pointer usable here.
    Container* session = container();
    const SessionKey key = session->read(dekProvider);
    const std::shared_ptr<SessionLife> life = session->read(sessionLifeProvider);
    const std::shared_ptr<LocalVaultService> vault = session->read(localVaultServiceProvider);
    const bool usable = co_await vault->canUseBiometric();
    if (!self || !self->shown()) {
        co_return;
    }
    // Declining the question does not cancel the enrolment: it goes on with the PIN alone.
    bool withBiometric = false;
    if (usable) {
        ConfirmDialogOptions options;
        options.cancelLabel = QStringLiteral("Nur PIN");
        withBiometric = co_await DialogHelper::showConfirmDialog(
            this, QStringLiteral("Biometrie nutzen?"),
            QStringLiteral("Möchtest du zusätzlich per Face ID / Fingerabdruck entsperren können? Der PIN bleibt als "
                           "Rückfall immer möglich."),
            QStringLiteral("Ja, aktivieren"), options);
        if (!self || !self->shown()) {
            co_return;
        }
    }
    // Captures the session's life object and not the model, so the vault can still ask whether the
    // sign-in holds while it works, even if the settings page is closed by then.
    const LocalVaultService::StillSignedIn stillSignedIn = [life] { return life->alive(); };
    const VaultChange outcome = co_await vault->enroll(key->bytes(), *pin, stillSignedIn, withBiometric);
    if (!self || !self->shown()) {
        co_return;
    }
    if (self->sayOutcome(outcome)) {
        SnackbarHelper::showSuccess(QStringLiteral("Gerätesperre aktiviert."));
    }
}

QCoro::Task<void> LockSettingsModel::disable()
{
    QPointer<LockSettingsModel> self(this);
    const std::optional<QString> pin = co_await PinDialogModel::ask(this, QStringLiteral("Sperre deaktivieren"), false);
    if (!pin || !self || !self->shown()) {
        refresh();
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = container()->read(localVaultServiceProvider);
    const QString current = *pin;
    // The lambda owns the vault pointer and the PIN. change() keeps its own copy of the action in
    // its coroutine frame, so both outlive the suspended vault call.
    const ChangeAction action = [vault, current] { return vault->disable(current); };
    const VaultChange outcome = co_await change(action);
    if (self && self->shown() && self->sayOutcome(outcome)) {
        SnackbarHelper::showSuccess(QStringLiteral("Gerätesperre deaktiviert."));
    }
}

// Asks for the current PIN, then the new one, and hands both to the vault in one call. The current
// PIN is not checked between the dialogs, so a wrong one is reported only after the second.
// Cancelling either changes nothing, and as no switch was flipped there is nothing to refresh.
QCoro::Task<void> LockSettingsModel::newPin()
{
    QPointer<LockSettingsModel> self(this);
    const std::optional<QString> current = co_await PinDialogModel::ask(this, QStringLiteral("PIN ändern"), false);
    if (!current || !self || !self->shown()) {
        co_return;
    }
    const std::optional<QString> next = co_await PinDialogModel::ask(this, QStringLiteral("Neuen PIN festlegen"), true);
    if (!next || !self || !self->shown()) {
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = container()->read(localVaultServiceProvider);
    const QString oldPin = *current;
    const QString newPin = *next;
    const ChangeAction action = [vault, oldPin, newPin] { return vault->changePin(oldPin, newPin); };
    const VaultChange outcome = co_await change(action);
    if (self && self->shown() && self->sayOutcome(outcome)) {
        SnackbarHelper::showSuccess(QStringLiteral("PIN geändert."));
    }
}

QCoro::Task<void> LockSettingsModel::switchBiometric(bool on)
{
    QPointer<LockSettingsModel> self(this);
    const std::optional<QString> pin = co_await PinDialogModel::ask(this, QStringLiteral("PIN bestätigen"), false);
    if (!pin || !self || !self->shown()) {
        refresh();
        co_return;
    }
    const std::shared_ptr<LocalVaultService> vault = container()->read(localVaultServiceProvider);
    const QString current = *pin;
    const ChangeAction action = [vault, current, on] { return vault->setBiometric(current, on); };
    const VaultChange outcome = co_await change(action);
    if (self && self->shown()) {
        self->sayOutcome(outcome);
        // Needed after success too, since m_biometricOn is updated only by reading the vault.
        self->refresh();
    }
}

// Callers must have tested shown() first, because the container is used without a null check.
// Vault, key and session life are fetched before the action runs, so the code after the await uses
// locals alone and the key can still be stored if the page closes meanwhile.
QCoro::Task<VaultChange> LockSettingsModel::change(ChangeAction action)
{
    Container* session = container();
    const std::shared_ptr<LocalVaultService> vault = session->read(localVaultServiceProvider);
    const SessionKey key = session->read(dekProvider);
    const std::shared_ptr<SessionLife> life = session->read(sessionLifeProvider);
    VaultChange outcome = co_await action();
    const auto* refused = std::get_if<VaultChangeRefused>(&outcome);
    if (refused != nullptr && std::holds_alternative<NoVault>(refused->refusal)) {
        // The record vanished and the lock is off: the next start needs the key at rest.
        QString dekText = key->toBase64Text();
        // A failure to store the key is logged and not passed on, so the caller still receives the
        // original refusal and can show its message.
        try {
            const LocalVaultService::StillSignedIn stillSignedIn = [life] { return life->alive(); };
            co_await vault->persistDekAtRest(dekText, stillSignedIn);
        } catch (...) {
            AppLogger::error(QStringLiteral("Geräte-Sperre: Ohne Tresor ließ sich der Schlüssel nicht ablegen"),
                             LogArea::auth, std::current_exception());
        }
        // Runs after both success and a caught failure, so the text form of the key does not
        // linger in this buffer.
        secureWipe(dekText);
    }
    co_return outcome;
}

// Needs a live container for the clock, hence the shown() test in front of each call. The clock is
// read now, after the change, so a lockout message counts from the moment it appears. On failure
// the refresh puts the controls back to the stored state.
bool LockSettingsModel::sayOutcome(const VaultChange& outcome)
{
    const std::optional<QString> error = lockChangeError(outcome, container()->read(clockProvider)->now());
    if (error) {
        SnackbarHelper::showError(*error);
        refresh();
        return false;
    }
    return true;
}

}  // namespace sorvantik
