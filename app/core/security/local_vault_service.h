#pragma once

#include "app/core/platform/secure_storage_durability.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/security/biometric_authenticator.h"
#include "app/core/security/i_key_management_service.h"
#include "app/core/security/vault_ports.h"
#include "app/core/security/vault_record.h"
#include "app/core/security/vault_results.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/time/clock.h"
#include "packages/core/async/serial_queue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// Keeps the data key on the device while the device lock is on: sealed under a key made from
// the PIN and a random vault secret, optionally reachable through a biometric keychain slot.
// Counts wrong PINs (waits from the fifth, erasure at the tenth) and repairs at start what an
// interrupted change left behind. One per process. Every operation that reads and writes the
// record runs on one serial chain; a failed one never blocks the next.
class LocalVaultService final : public IVaultArtifacts
{
public:
    // Whether the sign-in that asked is still the current one.
    using StillSignedIn = std::function<bool()>;

    static constexpr int kDefaultGraceSeconds = 60;
    static constexpr int kWipeAtFailure = 10;

    LocalVaultService(std::shared_ptr<IKeyManagementService> keys, std::shared_ptr<SecureStorageService> storage,
                      std::shared_ptr<AppPrefs> prefs, std::shared_ptr<IBiometricAuthenticator> biometrics,
                      std::shared_ptr<SecureStorageDurability> durability,
                      std::shared_ptr<ILockFlagListener> lockFlagListener, std::shared_ptr<const Clock> clock);

    bool isLockEnabled() const;
    bool isBiometricEnabled() const;
    int graceSeconds() const;
    QCoro::Task<void> setGraceSeconds(int seconds);
    QCoro::Task<bool> canUseBiometric();
    QCoro::Task<LockAttemptState> attemptState();

    // The waiting time after the n-th wrong PIN in a row (0 for none), n from 1 to 9.
    static int waitSecondsAfterFailure(int failed);

    QCoro::Task<VaultChange> enroll(QByteArray dek, QString pin, StillSignedIn stillSignedIn, bool withBiometric);
    QCoro::Task<VaultUnlock> unlockWithPin(QString pin);
    QCoro::Task<VaultUnlock> unlockWithBiometric();
    QCoro::Task<VaultChange> changePin(QString oldPin, QString newPin);
    QCoro::Task<VaultChange> disable(QString pin);
    QCoro::Task<VaultChange> setBiometric(QString pin, bool on);
    QCoro::Task<VaultStart> reconcileAtStart();
    QCoro::Task<DekAtRest> persistDekAtRest(QString dekBase64, StillSignedIn stillSignedIn);
    QCoro::Task<void> wipeVaultArtifacts() override;

private:
    using Action = std::function<QCoro::Task<void>()>;
    using ChangeAction = std::function<QCoro::Task<VaultChange>()>;

    // A fresh record sealing the data key, with the PIN key it was made from.
    struct Sealed
    {
        VaultRecord record;
        QByteArray pinKey;
    };

    template<typename T>
    QCoro::Task<T> exclusive(std::function<QCoro::Task<T>()> action)
    {
        return m_chain.run<T>(std::move(action));
    }
    QCoro::Task<VaultChange> guarded(QString label, ChangeAction action);
    static QCoro::Task<void> sideStep(QString text, Action action);

    // Inner routines: called on the chain only.
    QCoro::Task<VaultUnlock> innerUnlockWithPin(QString pin);
    QCoro::Task<VaultUnlock> innerUnlockWithBiometric();
    QCoro::Task<VaultChange> innerEnroll(QByteArray dek, QString pin, StillSignedIn stillSignedIn, bool withBiometric);
    QCoro::Task<VaultChange> innerChangePin(QString oldPin, QString newPin);
    QCoro::Task<VaultChange> innerDisable(QString pin);
    QCoro::Task<VaultChange> innerSetBiometric(QString pin, bool on);
    QCoro::Task<VaultStart> innerReconcileAtStart();

    QCoro::Task<QByteArray> derivePinKey(const QString& pin, const QString& salt);
    // HMAC-SHA256 under the vault secret of the PIN key (or a slot's bytes).
    static QByteArray effectiveKey(const QString& secretBase64, const QByteArray& pinKey);
    // Throws DecryptFailure for a key that does not open the wrap.
    static QByteArray openWrap(const QString& wrap, const QByteArray& effective);
    QCoro::Task<Sealed> seal(const QByteArray& dek, const QString& pin);
    static QString wrap(const QByteArray& dek, const QByteArray& effective);

    QCoro::Task<std::optional<VaultRecord>> readRecord();
    QCoro::Task<std::optional<VaultRecord>> readRecordQuietly();
    QCoro::Task<void> writeRecord(VaultRecord record);
    QCoro::Task<void> durable();
    QCoro::Task<void> commit(std::optional<VaultRecord> previous);
    QCoro::Task<void> writeLockFlag(bool on);
    QCoro::Task<void> clearLockPrefs();
    QCoro::Task<void> deleteBioSlotsExcept(std::optional<BioSlot> keep);
    QCoro::Task<void> dropStaleSlots(std::optional<BioSlot> keep);
    QCoro::Task<void> deleteVault();
    QCoro::Task<void> wipe();
    QCoro::Task<VaultUnlock> noVault();
    std::optional<Instant> lockedOut(const VaultRecord& record) const;
    QCoro::Task<void> afterOpening(VaultRecord record);
    QCoro::Task<VaultUnlock> countFailure(VaultRecord record);
    QCoro::Task<VaultRecord> writeWithBio(VaultRecord record, QString pinKeyBase64,
                                          std::optional<VaultRecord> previous);
    QCoro::Task<void> dropBio(VaultRecord record);
    QCoro::Task<void> dropBioQuietly(VaultRecord record);

    std::shared_ptr<IKeyManagementService> m_keys;
    std::shared_ptr<SecureStorageService> m_storage;
    std::shared_ptr<AppPrefs> m_prefs;
    std::shared_ptr<IBiometricAuthenticator> m_biometrics;
    std::shared_ptr<SecureStorageDurability> m_durability;
    std::shared_ptr<ILockFlagListener> m_lockFlagListener;
    std::shared_ptr<const Clock> m_clock;
    SerialQueue m_chain;
};

}  // namespace sorvantik
