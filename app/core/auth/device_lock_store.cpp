/*
 * Keeps the single lock state of the process in a function-local slot and counts its entries into
 * the locked state. The starting value comes from boot(), which writes whenever it is called, or
 * from ensureInit(), which writes only while the store is uninitialised.
 */
#include "app/core/auth/device_lock_store.h"

#include "app/core/security/local_vault_service.h"

namespace sorvantik {

namespace {

std::unique_ptr<DeviceLockStore>& storeSlot()
{
    static std::unique_ptr<DeviceLockStore> store;
    return store;
}

}  // namespace

void DeviceLockStore::setValue(DeviceLockState value)
{
    if (!m_value.value().isLocked() && value.isLocked()) {
        ++generation;
    }
    m_value.setValue(std::move(value));
}

void DeviceLockStore::ensureInit(const LocalVaultService& vault)
{
    if (initialised) {
        return;
    }
    initialised = true;
    const bool enabled = vault.isLockEnabled();
    // With the lock on this gives {true, false}, a locked start; as the default state is not
    // locked, the write takes a fresh generation from 0 to 1.
    setValue(DeviceLockState{enabled, !enabled, std::nullopt});
}

void DeviceLockStore::boot(VaultStart start)
{
    initialised = true;
    setValue(DeviceLockState{start.lockEnabled, !start.lockEnabled, std::nullopt});
}

DeviceLockStore& deviceLockStore()
{
    auto& store = storeSlot();
    if (!store) {
        store = std::make_unique<DeviceLockStore>();
    }
    return *store;
}

void resetDeviceLockStore()
{
    // Destroys the old store, so references taken from deviceLockStore() before this call must not
    // be used afterwards.
    storeSlot() = std::make_unique<DeviceLockStore>();
}

void followLockFlag(bool enabled)
{
    DeviceLockStore& store = deviceLockStore();
    if (!enabled) {
        store.resumeTarget.reset();
    }
    const DeviceLockState& current = store.value();
    store.setValue(current.copyWith(enabled, enabled ? current.unlocked : true));
}

void bootDeviceLock(VaultStart start)
{
    deviceLockStore().boot(start);
}

int deviceLockGeneration()
{
    return deviceLockStore().generation;
}

bool deviceLockedNow()
{
    return deviceLockStore().value().isLocked();
}

}  // namespace sorvantik
