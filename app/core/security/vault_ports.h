#pragma once

#include <QCoroTask>

namespace sorvantik {

// Told after every write of the lock flag, with the flag as it now reads (the device lock).
class ILockFlagListener
{
public:
    virtual ~ILockFlagListener() = default;
    virtual void followLockFlag(bool enabled) = 0;
};

// Removes the vault, its biometric slots and the lock preferences (teardown, account switch).
class IVaultArtifacts
{
public:
    virtual ~IVaultArtifacts() = default;
    virtual QCoro::Task<void> wipeVaultArtifacts() = 0;
};

}  // namespace sorvantik
