/*
 * Keeps the data key on the device wrapped under a PIN, and opens, changes and removes that wrap.
 * The PIN and a salt give the PIN key, this and a stored secret give the effective key, and that
 * one opens the wrap; a biometric slot stores the PIN key itself and so skips the derivation.
 * Public changes and unlocks run their inner method through exclusive, while inner methods call
 * one another directly. Vault record, lock flag, biometric slots and unwrapped data key are
 * separate entries, written in an order that lets innerReconcileAtStart settle a sequence that
 * stopped midway.
 */
#include "app/core/security/local_vault_service.h"

#include "app/core/security/key_wiper.h"
#include "app/core/security/vault_unreadable.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/primitives/hmac_sha256.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/strict_base64.h"
#include "packages/observability/app_logger.h"

#include <chrono>
#include <exception>
#include <utility>

namespace sorvantik {

// No co_await stands inside a catch block (not allowed): failures are kept and handled after it.

namespace {

constexpr int kSecretLength = 32;

const QString kLogPrefix = QStringLiteral("Geräte-Sperre: ");

QString base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray decodeSecret(const QString& base64)
{
    const QByteArray text = base64.toLatin1();
    return decodeBase64Strict(text);
}

// Compares every byte pair; the running time does not depend on where they differ.
bool sameBytes(const QByteArray& left, const QByteArray& right)
{
    if (left.size() != right.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i) {
        // A single differing bit stays set in difference to the end: 0x41 against 0x40 leaves
        // 0x01, whatever the later bytes are.
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

VaultChange refusedBy(VaultUnlock outcome)
{
    return VaultChangeRefused{std::move(outcome)};
}

}  // namespace

LocalVaultService::LocalVaultService(std::shared_ptr<IKeyManagementService> keys,
                                     std::shared_ptr<SecureStorageService> storage, std::shared_ptr<AppPrefs> prefs,
                                     std::shared_ptr<IBiometricAuthenticator> biometrics,
                                     std::shared_ptr<SecureStorageDurability> durability,
                                     std::shared_ptr<ILockFlagListener> lockFlagListener,
                                     std::shared_ptr<const Clock> clock)
    : m_keys(std::move(keys))
    , m_storage(std::move(storage))
    , m_prefs(std::move(prefs))
    , m_biometrics(std::move(biometrics))
    , m_durability(std::move(durability))
    , m_lockFlagListener(std::move(lockFlagListener))
    , m_clock(std::move(clock))
{
}

// ---- readers outside the chain ----

bool LocalVaultService::isLockEnabled() const
{
    return m_prefs->read(PrefKeys::lockEnabled).value_or(false);
}

bool LocalVaultService::isBiometricEnabled() const
{
    return m_prefs->read(PrefKeys::lockBiometricEnabled).value_or(false);
}

int LocalVaultService::graceSeconds() const
{
    return static_cast<int>(m_prefs->read(PrefKeys::lockGraceSeconds).value_or(kDefaultGraceSeconds));
}

QCoro::Task<void> LocalVaultService::setGraceSeconds(int seconds)
{
    return m_prefs->write(PrefKeys::lockGraceSeconds, static_cast<qint64>(seconds));
}

QCoro::Task<bool> LocalVaultService::canUseBiometric()
{
    return m_biometrics->isAvailable();
}

QCoro::Task<LockAttemptState> LocalVaultService::attemptState()
{
    // An unreadable vault looks like one without a waiting time here. The instant is passed on as
    // stored and may already lie in the past.
    auto reading = readRecordQuietly();
    const std::optional<VaultRecord> record = co_await reading;
    co_return LockAttemptState{record ? record->until : std::nullopt};
}

// The first four failures cost no wait, the fifth 30 seconds, the ninth 600. countFailure checks
// the wipe limit before it asks, so a count that wipes never gets here.
int LocalVaultService::waitSecondsAfterFailure(int failed)
{
    switch (failed) {
    case 5:
        return 30;
    case 6:
        return 60;
    case 7:
        return 120;
    case 8:
        return 300;
    case 9:
        return 600;
    default:
        return 0;
    }
}

// ---- chained entry points ----

QCoro::Task<VaultChange> LocalVaultService::enroll(QByteArray dek, QString pin, StillSignedIn stillSignedIn,
                                                   bool withBiometric)
{
    return guarded(QStringLiteral("Einschalten"), [this, dek = std::move(dek), pin = std::move(pin),
                                                   stillSignedIn = std::move(stillSignedIn), withBiometric]() mutable {
        return innerEnroll(std::move(dek), std::move(pin), std::move(stillSignedIn), withBiometric);
    });
}

QCoro::Task<VaultUnlock> LocalVaultService::unlockWithPin(QString pin)
{
    return exclusive<VaultUnlock>(
        [this, pin = std::move(pin)]() mutable { return innerUnlockWithPin(std::move(pin)); });
}

QCoro::Task<VaultUnlock> LocalVaultService::unlockWithBiometric()
{
    return exclusive<VaultUnlock>([this]() { return innerUnlockWithBiometric(); });
}

QCoro::Task<VaultChange> LocalVaultService::changePin(QString oldPin, QString newPin)
{
    return guarded(QStringLiteral("PIN ändern"),
                   [this, oldPin = std::move(oldPin), newPin = std::move(newPin)]() mutable {
                       return innerChangePin(std::move(oldPin), std::move(newPin));
                   });
}

QCoro::Task<VaultChange> LocalVaultService::disable(QString pin)
{
    return guarded(QStringLiteral("Ausschalten"),
                   [this, pin = std::move(pin)]() mutable { return innerDisable(std::move(pin)); });
}

QCoro::Task<VaultChange> LocalVaultService::setBiometric(QString pin, bool on)
{
    return guarded(QStringLiteral("Biometrie umschalten"),
                   [this, pin = std::move(pin), on]() mutable { return innerSetBiometric(std::move(pin), on); });
}

QCoro::Task<VaultStart> LocalVaultService::reconcileAtStart()
{
    return exclusive<VaultStart>([this]() { return innerReconcileAtStart(); });
}

QCoro::Task<DekAtRest> LocalVaultService::persistDekAtRest(QString dekBase64, StillSignedIn stillSignedIn)
{
    return exclusive<DekAtRest>(
        [this, dekBase64 = std::move(dekBase64), stillSignedIn = std::move(stillSignedIn)]() -> QCoro::Task<DekAtRest> {
            // Asked when the action runs and not when the call is made: the sign-in may have ended
            // in between.
            if (!stillSignedIn()) {
                co_return DekAtRest::signInEnded;
            }
            bool holds = true;
            try {
                auto reading = readRecord();
                holds = (co_await reading).has_value();
            } catch (const VaultUnreadable&) {
                // An unreadable vault may still hold the key, so it counts as present; otherwise
                // the unwrapped key would be stored beside it.
                holds = true;
            }
            if (holds) {
                co_return DekAtRest::vaultHolds;
            }
            auto saving = m_storage->saveDek(dekBase64);
            co_await saving;
            co_return DekAtRest::written;
        });
}

QCoro::Task<void> LocalVaultService::wipeVaultArtifacts()
{
    return exclusive<void>([this]() { return wipe(); });
}

// ---- the chain's frame ----

QCoro::Task<VaultChange> LocalVaultService::guarded(QString label, ChangeAction action)
{
    // Turns an exception from the action into VaultChangeFailed after logging it, so the change
    // methods answer with a value. A coroutine lambda reads its captures from the closure, so the
    // closure, which owns the action, must live until the task ends.
    return exclusive<VaultChange>([label = std::move(label), action = std::move(action)]() -> QCoro::Task<VaultChange> {
        try {
            auto running = action();
            VaultChange change = co_await running;
            co_return change;
        } catch (...) {
            AppLogger::error(kLogPrefix + label + QStringLiteral(" scheiterte"), LogArea::auth,
                             std::current_exception());
        }
        co_return VaultChangeFailed{};
    });
}

// For steps whose failure must not alter the result: it is logged and dropped. The action is held
// by value in this coroutine's frame, so its captures last until the awaited task is done.
QCoro::Task<void> LocalVaultService::sideStep(QString text, Action action)
{
    try {
        auto running = action();
        co_await running;
    } catch (...) {
        AppLogger::error(kLogPrefix + text, LogArea::auth, std::current_exception());
    }
}

// ---- keys ----

QCoro::Task<QByteArray> LocalVaultService::derivePinKey(const QString& pin, const QString& salt)
{
    // The result does not open the vault by itself; effectiveKey still has to mix in the record's
    // secret.
    auto deriving = m_keys->deriveLocalKek(pin, salt);
    QByteArray key = co_await deriving;
    co_return key;
}

// HMAC-SHA256 over the stored secret and the PIN key gives 32 bytes. Neither input alone yields
// the wrapping key.
QByteArray LocalVaultService::effectiveKey(const QString& secretBase64, const QByteArray& pinKey)
{
    QByteArray secret = decodeSecret(secretBase64);
    KeyWiper wiper{&secret};
    QByteArray key = hmacSha256(secret, pinKey);
    // detach gives the key a buffer of its own: secureWipeIfSole leaves shared buffers alone, so a
    // shared one would outlive the caller's wipe.
    key.detach();
    return key;
}

// Throws DecryptFailure when the key does not fit, which the unlocks read as a wrong PIN or a
// useless slot. The context must match the one wrap seals with.
QByteArray LocalVaultService::openWrap(const QString& wrap, const QByteArray& effective)
{
    const DataEncryptionService service(effective);
    QByteArray dek = service.decryptEnvelope(wrap, EnvelopeContext::pinWrapV1);
    dek.detach();
    return dek;
}

// Opens the fresh envelope again and compares before handing it out. A mismatch throws while
// nothing has been stored yet, so an existing vault stays as it was.
QString LocalVaultService::wrap(const QByteArray& dek, const QByteArray& effective)
{
    const QString sealed = DataEncryptionService(effective).encryptEnvelope(dek, EnvelopeContext::pinWrapV1);
    QByteArray reopened = openWrap(sealed, effective);
    KeyWiper wiper{&reopened};
    if (!sameBytes(reopened, dek)) {
        throw StateError(QStringLiteral("Wrap-Verify fehlgeschlagen – Sperre NICHT aktiviert."));
    }
    return sealed;
}

// Builds a complete record under a new salt and a new secret, without failures, waiting time or
// biometric slot, and returns the PIN key beside it for a possible slot. The caller wipes that
// key. dek is read again after the wait, so the caller's array must last until the task is done.
QCoro::Task<LocalVaultService::Sealed> LocalVaultService::seal(const QByteArray& dek, const QString& pin)
{
    const QString salt = m_keys->generateSalt();
    QByteArray secret = secureRandomBytes(kSecretLength);
    KeyWiper wiper{&secret};
    const QString secretText = base64Of(secret);
    auto deriving = derivePinKey(pin, salt);
    QByteArray pinKey = co_await deriving;
    QByteArray effective;
    // pinKey leaves with the result, so no KeyWiper guards it; the catch block wipes both keys if
    // sealing fails.
    try {
        effective = hmacSha256(secret, pinKey);
        effective.detach();
        VaultRecord record{salt, secretText, wrap(dek, effective), std::nullopt, 0, std::nullopt};
        secureWipeIfSole(effective);
        co_return Sealed{std::move(record), std::move(pinKey)};
    } catch (...) {
        secureWipeIfSole(effective);
        secureWipeIfSole(pinKey);
        throw;
    }
}

// ---- shared steps ----

QCoro::Task<std::optional<VaultRecord>> LocalVaultService::readRecord()
{
    // Keeps three outcomes apart: a record, nullopt for no vault, and VaultUnreadable for a failed
    // read or an unknown format. Callers clear the lock's preferences for a missing vault but must
    // not do so for an unreadable one.
    std::optional<QString> text;
    QString failure;
    try {
        auto reading = m_storage->getVault();
        text = co_await reading;
    } catch (const AppError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull()) {
        throw VaultUnreadable(failure);
    }
    if (!text) {
        co_return std::nullopt;
    }
    std::optional<VaultRecord> record = VaultRecord::decode(*text);
    if (!record) {
        throw VaultUnreadable(QStringLiteral("fremdes Format"));
    }
    co_return record;
}

// Treats an unreadable vault as none, so that it cannot block a new enrolment. Other exceptions
// pass through.
QCoro::Task<std::optional<VaultRecord>> LocalVaultService::readRecordQuietly()
{
    try {
        auto reading = readRecord();
        std::optional<VaultRecord> record = co_await reading;
        co_return record;
    } catch (const VaultUnreadable&) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> LocalVaultService::writeRecord(VaultRecord record)
{
    auto writing = m_storage->saveVault(record.encode());
    co_await writing;
}

QCoro::Task<void> LocalVaultService::durable()
{
    auto making = m_durability->ensureDurable();
    co_await making;
}

// Called after a new record has been written. If it cannot be made durable, the previous record is
// written back and the first failure is rethrown; a failed write-back is only logged. Old
// biometric slots must still exist at this point, because the restored record may name one.
QCoro::Task<void> LocalVaultService::commit(std::optional<VaultRecord> previous)
{
    std::exception_ptr failure;
    try {
        auto making = durable();
        co_await making;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (previous) {
        auto restoring = sideStep(QStringLiteral("Der alte Tresor ließ sich nicht zurückschreiben"),
                                  [this, previous]() { return writeRecord(*previous); });
        co_await restoring;
    }
    std::rethrow_exception(failure);
}

// Either changes the flag or throws after trying to put the old value back. Off is stored as a
// missing entry, which isLockEnabled reads as false.
QCoro::Task<void> LocalVaultService::writeLockFlag(bool on)
{
    const bool wasOn = isLockEnabled();
    std::exception_ptr failure;
    try {
        if (on) {
            auto writing = m_prefs->write(PrefKeys::lockEnabled, true);
            co_await writing;
        } else {
            auto removing = m_prefs->remove(PrefKeys::lockEnabled);
            co_await removing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto restoring = sideStep(QStringLiteral("Die Fahne der Sperre ließ sich nicht zurücksetzen"),
                                  [this, wasOn]() -> QCoro::Task<void> {
                                      if (wasOn) {
                                          auto writing = m_prefs->write(PrefKeys::lockEnabled, true);
                                          co_await writing;
                                      } else {
                                          auto removing = m_prefs->remove(PrefKeys::lockEnabled);
                                          co_await removing;
                                      }
                                  });
        co_await restoring;
        std::rethrow_exception(failure);
    }
    // Reached only after a successful write, so the listener does not hear of a change that
    // failed. A null listener is allowed.
    if (m_lockFlagListener) {
        m_lockFlagListener->followLockFlag(isLockEnabled());
    }
}

QCoro::Task<void> LocalVaultService::clearLockPrefs()
{
    auto clearing = writeLockFlag(false);
    co_await clearing;
    auto removing = m_prefs->remove(PrefKeys::lockBiometricEnabled);
    co_await removing;
}

QCoro::Task<void> LocalVaultService::deleteBioSlotsExcept(std::optional<BioSlot> keep)
{
    for (const BioSlot slot : {BioSlot::a, BioSlot::b}) {
        // An empty optional compares unequal to both slots, so nullopt deletes both; with keep at
        // a only b goes.
        if (keep != slot) {
            auto deleting = m_storage->deleteBioSlot(slot);
            co_await deleting;
        }
    }
}

QCoro::Task<void> LocalVaultService::dropStaleSlots(std::optional<BioSlot> keep)
{
    return sideStep(QStringLiteral("Ein altes Biometrie-Fach blieb liegen"),
                    [this, keep]() { return deleteBioSlotsExcept(keep); });
}

QCoro::Task<void> LocalVaultService::deleteVault()
{
    // Record first: a stop after it leaves slots that no record names, and the next start deletes
    // them.
    auto deleting = m_storage->deleteVault();
    co_await deleting;
    auto clearingSlots = deleteBioSlotsExcept(std::nullopt);
    co_await clearingSlots;
}

QCoro::Task<void> LocalVaultService::wipe()
{
    // The flag goes last. A stop before it leaves a flag without a record, which start-up clears;
    // the other way round, a record without flag or unwrapped key would make start-up switch the
    // lock on again.
    auto deleting = deleteVault();
    co_await deleting;
    auto making = durable();
    co_await making;
    auto clearing = clearLockPrefs();
    co_await clearing;
}

QCoro::Task<VaultUnlock> LocalVaultService::noVault()
{
    auto clearing = clearLockPrefs();
    co_await clearing;
    co_return NoVault{};
}

std::optional<Instant> LocalVaultService::lockedOut(const VaultRecord& record) const
{
    // An instant equal to now is no longer after it, so the wait ends exactly at until.
    if (record.until && record.until->isAfter(m_clock->now())) {
        return record.until;
    }
    return std::nullopt;
}

QCoro::Task<void> LocalVaultService::afterOpening(VaultRecord record)
{
    // Skips the write when there is nothing to reset. A failed reset is only logged, since the key
    // is already open and the unlock should stand.
    if (record.failed == 0 && !record.until) {
        co_return;
    }
    try {
        auto writing = writeRecord(record.withAttempts(0, std::nullopt));
        co_await writing;
    } catch (...) {
        AppLogger::error(QStringLiteral("Nach dem Entsperren blieb ein Nebenschritt aus"), LogArea::auth,
                         std::current_exception());
    }
}

// Raises the stored count and either wipes the vault or sets the next wait. With four failures on
// record, another gives failed = 5 and until = now + 30 seconds.
QCoro::Task<VaultUnlock> LocalVaultService::countFailure(VaultRecord record)
{
    const int failed = record.failed + 1;
    if (failed >= kWipeAtFailure) {
        auto wiping = wipe();
        co_await wiping;
        co_return VaultWiped{};
    }
    const int wait = waitSecondsAfterFailure(failed);
    std::optional<Instant> until;
    if (wait > 0) {
        until = m_clock->now().plus(std::chrono::seconds(wait));
    }
    auto writing = writeRecord(record.withAttempts(failed, until));
    co_await writing;
    // WrongPin is returned only once the count is durable; if the count cannot be stored, the
    // attempt ends in an exception instead.
    auto making = durable();
    co_await making;
    co_return WrongPin{};
}

// ---- unlocks ----

QCoro::Task<VaultUnlock> LocalVaultService::innerUnlockWithPin(QString pin)
{
    KeyWiper pinWiper;
    pinWiper.add(pin);
    auto reading = readRecord();
    const std::optional<VaultRecord> record = co_await reading;
    if (!record) {
        auto none = noVault();
        co_return co_await none;
    }
    // Checked before the derivation: during a wait even the right PIN is refused, and the attempt
    // is not counted.
    if (const auto until = lockedOut(*record)) {
        co_return LockedOut{*until};
    }
    auto deriving = derivePinKey(pin, record->salt);
    QByteArray pinKey = co_await deriving;
    QByteArray effective;
    QByteArray dek;
    KeyWiper wiper{&pinKey, &effective};
    KeyWiper dekWiper{&dek};
    bool wrongPin = false;
    // Only DecryptFailure counts as a wrong PIN; other exceptions leave the count unchanged.
    try {
        effective = effectiveKey(record->secret, pinKey);
        dek = openWrap(record->wrap, effective);
    } catch (const DecryptFailure&) {
        wrongPin = true;
    }
    // Both keys go before the storage writes that may follow; dek has a wiper of its own because
    // it is still needed.
    wiper.wipeNow();
    if (wrongPin) {
        auto counting = countFailure(*record);
        co_return co_await counting;
    }
    auto resetting = afterOpening(*record);
    co_await resetting;
    co_return VaultOpened{UnlockedDek(std::exchange(dek, QByteArray()))};
}

QCoro::Task<VaultUnlock> LocalVaultService::innerUnlockWithBiometric()
{
    auto reading = readRecord();
    const std::optional<VaultRecord> record = co_await reading;
    if (!record) {
        auto none = noVault();
        co_return co_await none;
    }
    if (const auto until = lockedOut(*record)) {
        co_return LockedOut{*until};
    }
    if (!record->bio) {
        co_return BiometricNotUsed{};
    }
    std::optional<QString> slotText;
    try {
        auto readingSlot = m_storage->getBioSlot(*record->bio);
        slotText = co_await readingSlot;
    } catch (...) {
        // Refused, cancelled or failed: the PIN remains the way in.
        co_return BiometricNotUsed{};
    }
    if (!slotText) {
        co_return BiometricNotUsed{};
    }
    KeyWiper textWiper;
    textWiper.add(*slotText);
    QByteArray slotKey;
    QByteArray effective;
    QByteArray dek;
    KeyWiper wiper{&slotKey, &effective, &dek};
    bool unusable = false;
    try {
        slotKey = decodeBase64Strict(slotText->toLatin1());
    } catch (const FormatException&) {
        unusable = true;
    }
    if (!unusable) {
        try {
            effective = effectiveKey(record->secret, slotKey);
            dek = openWrap(record->wrap, effective);
        } catch (const DecryptFailure&) {
            unusable = true;
        }
    }
    // The slot's key is damaged or does not fit the wrap, so the slot is dropped and the PIN has
    // to be used. This does not count as a failed attempt.
    if (unusable) {
        wiper.wipeNow();
        auto dropping = dropBioQuietly(*record);
        co_await dropping;
        co_return BiometricNotUsed{};
    }
    // Wiped one by one, because wipeNow would also zero dek, which is about to be returned.
    secureWipeIfSole(slotKey);
    secureWipeIfSole(effective);
    auto resetting = afterOpening(*record);
    co_await resetting;
    co_return VaultOpened{UnlockedDek(std::exchange(dek, QByteArray()))};
}

// ---- changes ----

QCoro::Task<VaultChange> LocalVaultService::innerEnroll(QByteArray dek, QString pin, StillSignedIn stillSignedIn,
                                                        bool withBiometric)
{
    KeyWiper inputWiper{&dek};
    inputWiper.add(pin);
    if (!stillSignedIn || !stillSignedIn()) {
        AppLogger::warn(kLogPrefix + QStringLiteral("Einschalten nach dem Ende der Anmeldung verworfen"),
                        LogArea::auth);
        co_return VaultChangeFailed{};
    }
    // Sealing comes before the first write, so a failure in it changes nothing stored.
    auto sealing = seal(dek, pin);
    Sealed sealed = co_await sealing;
    KeyWiper keyWiper{&sealed.pinKey};
    auto readingPrevious = readRecordQuietly();
    const std::optional<VaultRecord> previous = co_await readingPrevious;
    VaultRecord record = sealed.record;
    if (withBiometric) {
        QString pinKeyText = base64Of(sealed.pinKey);
        KeyWiper textWiper;
        textWiper.add(pinKeyText);
        auto writing = writeWithBio(record, pinKeyText, previous);
        record = co_await writing;
    } else {
        auto writing = writeRecord(record);
        co_await writing;
    }
    // The vault must be durable before the flag is set and the unwrapped key deleted. If a first
    // enrolment stops before the flag, an unwrapped key is still in place and start-up drops the
    // new vault in its favour.
    auto making = durable();
    co_await making;
    auto mirroring = m_prefs->write(PrefKeys::lockBiometricEnabled, withBiometric);
    co_await mirroring;
    auto flagging = writeLockFlag(true);
    co_await flagging;
    // If this fails, the next start finds record, flag and unwrapped key together and deletes the
    // key.
    auto dropDek = sideStep(QStringLiteral("Der Klartext-Schlüssel blieb neben dem Tresor liegen"),
                            [this]() { return m_storage->deleteDek(); });
    co_await dropDek;
    auto dropping = dropStaleSlots(record.bio);
    co_await dropping;
    co_return VaultChanged{};
}

QCoro::Task<VaultChange> LocalVaultService::innerChangePin(QString oldPin, QString newPin)
{
    KeyWiper pinWiper;
    pinWiper.add(oldPin);
    pinWiper.add(newPin);
    // A wrong old PIN counts like any failed unlock and can wipe the vault.
    auto unlocking = innerUnlockWithPin(oldPin);
    VaultUnlock unlocked = co_await unlocking;
    auto* opened = std::get_if<VaultOpened>(&unlocked);
    if (!opened) {
        co_return refusedBy(std::move(unlocked));
    }
    // The key gets its own buffer before the opened one is zeroed.
    QByteArray dek = opened->dek.bytes();
    dek.detach();
    opened->dek.zero();
    KeyWiper dekWiper{&dek};
    // Read after the unlock, which may have reset the failure count, so that commit restores the
    // current state.
    auto readingPrevious = readRecordQuietly();
    const std::optional<VaultRecord> previous = co_await readingPrevious;
    auto sealing = seal(dek, newPin);
    Sealed sealed = co_await sealing;
    secureWipeIfSole(dek);
    KeyWiper keyWiper{&sealed.pinKey};
    VaultRecord record = sealed.record;
    // The new salt makes the key in the old slot useless, so an enabled biometric unlock needs a
    // slot with the new PIN key.
    if (!previous || !previous->bio) {
        auto writing = writeRecord(record);
        co_await writing;
    } else {
        QString pinKeyText = base64Of(sealed.pinKey);
        KeyWiper textWiper;
        textWiper.add(pinKeyText);
        auto writing = writeWithBio(record, pinKeyText, previous);
        record = co_await writing;
    }
    // Stale slots may go only after commit, since a restored old record still names its slot.
    auto committing = commit(previous);
    co_await committing;
    auto dropping = dropStaleSlots(record.bio);
    co_await dropping;
    co_return VaultChanged{};
}

QCoro::Task<VaultChange> LocalVaultService::innerDisable(QString pin)
{
    KeyWiper pinWiper;
    pinWiper.add(pin);
    auto unlocking = innerUnlockWithPin(pin);
    VaultUnlock unlocked = co_await unlocking;
    auto* opened = std::get_if<VaultOpened>(&unlocked);
    if (!opened) {
        co_return refusedBy(std::move(unlocked));
    }
    std::exception_ptr failure;
    // The unwrapped key is stored before anything of the lock is removed. A stop before the flag
    // is off makes start-up delete this key again and keep the lock; a stop after it makes
    // start-up delete the vault.
    try {
        QString dekText = opened->dek.base64();
        KeyWiper textWiper;
        textWiper.add(dekText);
        auto saving = m_storage->saveDek(dekText);
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    opened->dek.zero();
    if (failure) {
        std::rethrow_exception(failure);
    }
    try {
        auto making = durable();
        co_await making;
        auto flagging = writeLockFlag(false);
        co_await flagging;
    } catch (...) {
        failure = std::current_exception();
    }
    // The vault is still in place, so the unwrapped key stored above is taken back.
    if (failure) {
        auto undoing =
            sideStep(QStringLiteral("Der Klartext-Schlüssel blieb nach einem gescheiterten Ausschalten liegen"),
                     [this]() { return m_storage->deleteDek(); });
        co_await undoing;
        std::rethrow_exception(failure);
    }
    auto mirror = sideStep(QStringLiteral("Der Spiegel der Biometrie blieb stehen"),
                           [this]() { return m_prefs->remove(PrefKeys::lockBiometricEnabled); });
    co_await mirror;
    // The lock is already off here; a vault left behind is deleted at the next start.
    auto dropping =
        sideStep(QStringLiteral("Der Tresor blieb nach dem Ausschalten liegen"), [this]() { return deleteVault(); });
    co_await dropping;
    co_return VaultChanged{};
}

QCoro::Task<VaultChange> LocalVaultService::innerSetBiometric(QString pin, bool on)
{
    KeyWiper pinWiper;
    pinWiper.add(pin);
    auto unlocking = innerUnlockWithPin(pin);
    VaultUnlock unlocked = co_await unlocking;
    auto* opened = std::get_if<VaultOpened>(&unlocked);
    if (!opened) {
        co_return refusedBy(std::move(unlocked));
    }
    // The unlock served only to prove the PIN.
    opened->dek.zero();
    // Read again because the unlock may have reset the failure count, and the record written below
    // must carry the current one.
    auto reading = readRecord();
    const std::optional<VaultRecord> record = co_await reading;
    if (!record) {
        auto none = noVault();
        VaultUnlock refusal = co_await none;
        co_return refusedBy(std::move(refusal));
    }
    if (!on) {
        auto dropping = dropBio(*record);
        co_await dropping;
        co_return VaultChanged{};
    }
    VaultRecord written;
    {
        // The same PIN and salt give the key the vault was sealed with, so the wrap stays as it is
        // and only the slot is added.
        auto deriving = derivePinKey(pin, record->salt);
        QByteArray pinKey = co_await deriving;
        QString pinKeyText = base64Of(pinKey);
        KeyWiper keyWiper{&pinKey};
        keyWiper.add(pinKeyText);
        auto writing = writeWithBio(*record, pinKeyText, record);
        written = co_await writing;
    }
    auto committing = commit(record);
    co_await committing;
    auto mirror = sideStep(QStringLiteral("Der Spiegel der Biometrie blieb aus"),
                           [this]() { return m_prefs->write(PrefKeys::lockBiometricEnabled, true); });
    co_await mirror;
    auto dropping = dropStaleSlots(written.bio);
    co_await dropping;
    co_return VaultChanged{};
}

// ---- biometric slots ----

QCoro::Task<VaultRecord> LocalVaultService::writeWithBio(VaultRecord record, QString pinKeyBase64,
                                                         std::optional<VaultRecord> previous)
{
    KeyWiper textWiper;
    textWiper.add(pinKeyBase64);
    // The new slot is written whole before the old one goes: a crash in between keeps a slot
    // that matches one of the two records.
    const BioSlot slot = previous && previous->bio == BioSlot::a ? BioSlot::b : BioSlot::a;
    // The slot is filled before a record names it. With the previous record on a the key goes to
    // b, in every other case to a.
    auto saving = m_storage->saveBioSlot(slot, pinKeyBase64);
    co_await saving;
    VaultRecord withSlot = record.withBioSlot(slot);
    auto writing = writeRecord(withSlot);
    co_await writing;
    co_return withSlot;
}

QCoro::Task<void> LocalVaultService::dropBio(VaultRecord record)
{
    // The record stops naming the slot before the slot is deleted; if commit fails, the restored
    // record still finds its key.
    auto writing = writeRecord(record.withBioSlot(std::nullopt));
    co_await writing;
    auto committing = commit(record);
    co_await committing;
    auto mirror = sideStep(QStringLiteral("Der Spiegel der Biometrie blieb an"),
                           [this]() { return m_prefs->write(PrefKeys::lockBiometricEnabled, false); });
    co_await mirror;
    auto dropping = dropStaleSlots(std::nullopt);
    co_await dropping;
}

QCoro::Task<void> LocalVaultService::dropBioQuietly(VaultRecord record)
{
    try {
        auto dropping = dropBio(std::move(record));
        co_await dropping;
    } catch (...) {
        AppLogger::error(kLogPrefix + QStringLiteral("Das Biometrie-Fach ließ sich nicht ablegen"), LogArea::auth,
                         std::current_exception());
    }
}

// ---- start-up ----

QCoro::Task<VaultStart> LocalVaultService::innerReconcileAtStart()
{
    // Compares the unwrapped key, the vault record and the flag, and finishes or undoes what an
    // earlier run left half done.
    auto readingDek = m_storage->hasDek();
    const bool dekPresent = co_await readingDek;
    std::optional<VaultRecord> record;
    bool unreadable = false;
    try {
        auto reading = readRecord();
        record = co_await reading;
    } catch (const VaultUnreadable&) {
        AppLogger::error(QStringLiteral("Der Tresor der Geräte-Sperre ist nicht lesbar"), LogArea::auth,
                         std::current_exception());
        unreadable = true;
    }
    // Nothing is deleted while the vault cannot be read: it may still hold the key.
    if (unreadable) {
        co_return VaultStart{isLockEnabled()};
    }
    auto checkingLegacy = m_storage->hasLegacyLockArtifacts();
    if (co_await checkingLegacy) {
        auto deletingLegacy = m_storage->deleteLegacyLockArtifacts();
        co_await deletingLegacy;
    }

    const bool flag = isLockEnabled();
    if (!record) {
        // has_value also finds a stored false, so both preferences end up absent.
        if (flag || m_prefs->read(PrefKeys::lockBiometricEnabled).has_value()) {
            auto clearing = clearLockPrefs();
            co_await clearing;
        }
        auto clearingSlots = deleteBioSlotsExcept(std::nullopt);
        co_await clearingSlots;
        co_return VaultStart{false};
    }
    if (dekPresent && !flag) {
        // An enrolment that stopped before its flag, or a switch-off that stopped after it.
        auto deleting = deleteVault();
        co_await deleting;
        auto clearing = clearLockPrefs();
        co_await clearing;
        co_return VaultStart{false};
    }
    // Record and flag agree, so the unwrapped key is a leftover of an enrolment or a switch-off
    // that did not finish.
    if (dekPresent) {
        auto deleting = m_storage->deleteDek();
        co_await deleting;
    } else if (!flag) {
        // A vault without an unwrapped key beside it is a lock in force, so the flag is restored.
        auto flagging = writeLockFlag(true);
        co_await flagging;
    }
    auto clearingSlots = deleteBioSlotsExcept(record->bio);
    co_await clearingSlots;
    const bool slotNamed = record->bio.has_value();
    // The record decides; the preference only mirrors whether it names a slot.
    if (isBiometricEnabled() != slotNamed) {
        auto mirroring = m_prefs->write(PrefKeys::lockBiometricEnabled, slotNamed);
        co_await mirroring;
    }
    co_return VaultStart{true};
}

}  // namespace sorvantik
