#pragma once

#include "app/core/security/unlocked_dek.h"
#include "packages/core/time/instant.h"

#include <optional>
#include <variant>

namespace sorvantik {

// The outcomes of an unlock of the device vault.
struct NoVault
{
};
struct LockedOut
{
    Instant until;
};
struct WrongPin
{
};
struct VaultWiped
{
};
struct VaultOpened
{
    UnlockedDek dek;
};
// The biometric way was not taken (no slot, refused, cancelled); the PIN remains.
struct BiometricNotUsed
{
};
using VaultUnlock = std::variant<NoVault, LockedOut, WrongPin, VaultWiped, VaultOpened, BiometricNotUsed>;

// The outcomes of a change of the vault (enrol, new PIN, switch-off, biometrics).
struct VaultChanged
{
};
struct VaultChangeRefused
{
    VaultUnlock refusal;
};
struct VaultChangeFailed
{
};
using VaultChange = std::variant<VaultChanged, VaultChangeRefused, VaultChangeFailed>;

// Whether the lock is on after the start-up reconciliation.
struct VaultStart
{
    bool lockEnabled = false;
};

// The end of the running waiting time, if any.
struct LockAttemptState
{
    std::optional<Instant> until;
};

// What became of the data key after a sign-in.
enum class DekAtRest { written, vaultHolds, signInEnded };

}  // namespace sorvantik
