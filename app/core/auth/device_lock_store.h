#pragma once

#include "app/core/auth/device_lock_state.h"
#include "app/core/auth/navigator.h"
#include "app/core/platform/system_screens.h"
#include "app/core/security/vault_results.h"
#include "packages/core/time/clock.h"
#include "packages/core/async/watchable_value.h"

#include <memory>

namespace sorvantik {

class LocalVaultService;

// The one device-lock state of the process. It lives outside the provider containers: the root
// and the session container each build a controller that mirrors it.
class DeviceLockStore
{
public:
    const DeviceLockState& value() const { return m_value.value(); }
    // Every entry into the locked state raises the generation.
    void setValue(DeviceLockState value);
    void addListener(WatchableValue<DeviceLockState>::Listener listener) { m_value.addListener(std::move(listener)); }
    void removeListener(const WatchableValue<DeviceLockState>::Listener& listener) { m_value.removeListener(listener); }

    // At the first build of a controller without a boot: the vault's lock flag decides.
    void ensureInit(const LocalVaultService& vault);
    void boot(VaultStart start);

    bool initialised = false;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    int unlocksInFlight = 0;
    int backgroundEpoch = 0;
    int generation = 0;
    std::shared_ptr<const ResumeTarget> resumeTarget;
    bool systemScreenAtHide = false;
    // The root container's counter of open system screens.
    std::shared_ptr<SystemScreens> screens;

private:
    WatchableValue<DeviceLockState> m_value{DeviceLockState{}};
};

// Created at first use.
DeviceLockStore& deviceLockStore();
// A fresh store as at process start, for tests.
void resetDeviceLockStore();

// The vault's lock-flag listener: off forgets the resume target and unlocks; on keeps `unlocked`.
void followLockFlag(bool enabled);
// Start-up recovery hands in the result of the vault's reconciliation.
void bootDeviceLock(VaultStart start);
int deviceLockGeneration();
bool deviceLockedNow();

}  // namespace sorvantik
