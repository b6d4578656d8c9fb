/*
 * Mirrors the process-wide lock store into one container's notifier state and runs the lock and
 * unlock sequences through the session closer. Changes are written to the store, whose listener
 * calls sync() to publish them here. build() has to run first, since it fetches the vault and
 * subscribes. noteBackgrounded() and consumeResumeShouldLock() work as a pair: one stamps the hide
 * time, the other uses it up. The background epoch lets markUnlocked() notice a hide that came
 * while it was waiting.
 */
#include "app/core/auth/device_lock_controller.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/security/local_vault_service.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace sorvantik {

DeviceLockController::~DeviceLockController()
{
    // The listener captures `this`, so it has to leave the store before the controller is gone.
    unsubscribe();
}

DeviceLockState DeviceLockController::build(Ref& ref)
{
    m_vault = ref.watch(localVaultServiceProvider);
    DeviceLockStore& store = deviceLockStore();
    // The screens counter stays in the root container; a session container's controller uses
    // the one the root's controller handed to the store.
    if (!ref.watch(isSessionContainerProvider)) {
        store.screens = ref.watch(systemScreensProvider);
    }
    store.clock = ref.read(clockProvider);
    store.ensureInit(*m_vault);
    // A rebuild drops the earlier listener first, so one controller is not subscribed twice.
    unsubscribe();
    m_listener = WatchableValue<DeviceLockState>::makeListener([this] { sync(); });
    store.addListener(m_listener);
    ref.onDispose([this] { unsubscribe(); });
    return store.value();
}

void DeviceLockController::unsubscribe()
{
    if (m_listener) {
        deviceLockStore().removeListener(m_listener);
        m_listener.reset();
    }
}

void DeviceLockController::sync()
{
    setState(deviceLockStore().value());
}

std::shared_ptr<ISessionCloser> DeviceLockController::sessionCloser() const
{
    Ref* containerRef = ref();
    if (containerRef == nullptr) {
        throw StateError(QStringLiteral("Die Geräte-Sperre gehört zu keinem Container mehr"));
    }
    return containerRef->read(sessionCloserProvider);
}

QCoro::Task<void> DeviceLockController::lock(std::shared_ptr<const ResumeTarget> resumeTarget)
{
    DeviceLockStore& store = deviceLockStore();
    if (!store.value().enabled) {
        co_return;
    }
    store.resumeTarget = std::move(resumeTarget);
    std::exception_ptr failure;
    try {
        auto closing = sessionCloser()->close();
        co_await closing;
    } catch (...) {
        // Held back until the store has been written, then rethrown, so the caller still learns
        // that closing failed.
        failure = std::current_exception();
    }
    // Locked even when closing failed: the lock screen must not depend on the session's end.
    DeviceLockStore& after = deviceLockStore();
    after.setValue(after.value().copyWith(std::nullopt, false, FieldPatch<Instant>::clear()));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<UnlockOutcome> DeviceLockController::markUnlocked(UnlockedDek dek)
{
    // If the epoch is 4 here and the app is hidden during the wait, noteBackgrounded() makes it 5;
    // the predicate then says no and the unlock ends as UnlockDiscarded.
    const int epoch = deviceLockStore().backgroundEpoch;
    ++deviceLockStore().unlocksInFlight;
    UnlockOutcome outcome;
    std::exception_ptr failure;
    try {
        auto closer = sessionCloser();
        auto resuming =
            closer->resumeUnlocked(std::move(dek), [epoch] { return deviceLockStore().backgroundEpoch == epoch; });
        outcome = co_await resuming;
    } catch (...) {
        failure = std::current_exception();
    }
    dek.zero();
    // Fetched anew after the wait, as resetDeviceLockStore() may have replaced the object an
    // earlier reference named.
    DeviceLockStore& store = deviceLockStore();
    // Must drop on failure too: a count left above zero would let later hides raise the epoch with
    // no unlock running.
    --store.unlocksInFlight;
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Compared once more, because a hide can also come after the closer last asked the predicate.
    if (store.backgroundEpoch != epoch) {
        co_return UnlockDiscarded{};
    }
    store.setValue(store.value().copyWith(std::nullopt, true));
    co_return outcome;
}

std::shared_ptr<const ResumeTarget> DeviceLockController::takeResumeTarget()
{
    return std::exchange(deviceLockStore().resumeTarget, nullptr);
}

void DeviceLockController::noteBackgrounded()
{
    DeviceLockStore& store = deviceLockStore();
    // Stands before the early return below, so a hide counts against a running unlock even when a
    // hide time is already set.
    if (store.unlocksInFlight > 0) {
        ++store.backgroundEpoch;
    }
    // A second hide without a return in between keeps the first time, so the delay runs from the
    // earliest one.
    if (!store.value().enabled || store.value().backgroundedAt) {
        return;
    }
    store.systemScreenAtHide = store.screens && store.screens->anyOpen();
    store.setValue(store.value().copyWith(std::nullopt, std::nullopt, FieldPatch<Instant>::set(store.clock->now())));
}

bool DeviceLockController::consumeResumeShouldLock()
{
    DeviceLockStore& store = deviceLockStore();
    const std::optional<Instant> hiddenAt = store.value().backgroundedAt;
    // Read and reset in one step, so the flag applies to this return alone.
    const bool systemScreen = std::exchange(store.systemScreenAtHide, false);
    if (store.screens) {
        store.screens->noteReturned();
    }
    if (hiddenAt) {
        store.setValue(store.value().copyWith(std::nullopt, std::nullopt, FieldPatch<Instant>::clear()));
    }
    if (!store.value().enabled || store.value().isLocked() || !hiddenAt) {
        return false;
    }
    const int delay = m_vault->graceSeconds();
    const int floor = systemScreen ? kSystemScreenFloorSeconds : 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(store.clock->now().since(*hiddenAt));
    // With a delay of 60 and 120 seconds away this is true; had a system screen been open at the
    // hide, the limit would be max(60, 300) = 300 and the answer false. A delay of 0 without such
    // a screen locks at every return.
    return elapsed.count() >= std::max(delay, floor);
}

void DeviceLockController::noteSessionAuthenticated()
{
    DeviceLockStore& store = deviceLockStore();
    store.resumeTarget.reset();
    // Signing in counts as unlocking, so even with the lock on the state starts unlocked and
    // without a hide time.
    store.setValue(DeviceLockState{m_vault->isLockEnabled(), true, std::nullopt});
}

bool DeviceLockController::restoreRunning() const
{
    return sessionCloser()->restoreRunning();
}

}  // namespace sorvantik
