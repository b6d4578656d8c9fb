#pragma once

#include "app/core/auth/device_lock_state.h"
#include "app/core/auth/navigator.h"
#include "app/core/auth/session_closer.h"
#include "packages/core/async/watchable_value.h"
#include "packages/injection/notifier.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

class LocalVaultService;

// The device lock of one container, mirroring the process-wide store: its state is always the
// store's value. Locking closes the session; unlocking hands the data key to the session
// controller. Unlocks that race with hiding the app are discarded and the device stays locked.
class DeviceLockController final : public Notifier<DeviceLockState>
{
public:
    // A system screen (file or print panel) open at the hide raises the delay to this.
    static constexpr int kSystemScreenFloorSeconds = 300;

    ~DeviceLockController() override;

    DeviceLockState build(Ref& ref) override;

    // Only while the lock is on: keeps the target, closes the session, locks.
    QCoro::Task<void> lock(std::shared_ptr<const ResumeTarget> resumeTarget);
    QCoro::Task<UnlockOutcome> markUnlocked(UnlockedDek dek);
    std::shared_ptr<const ResumeTarget> takeResumeTarget();
    void noteBackgrounded();
    bool consumeResumeShouldLock();
    void noteSessionAuthenticated();
    bool restoreRunning() const;

private:
    void sync();
    std::shared_ptr<ISessionCloser> sessionCloser() const;
    void unsubscribe();

    std::shared_ptr<LocalVaultService> m_vault;
    WatchableValue<DeviceLockState>::Listener m_listener;
};

}  // namespace sorvantik
