#pragma once

#include "app/core/security/unlocked_dek.h"
#include "packages/core/login_reason.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <variant>

namespace sorvantik {

class Container;

// What became of an unlock handed to the session controller.
struct UnlockOpened
{
};
// The unlock was no longer wanted (the app was hidden meanwhile).
struct UnlockDiscarded
{
};
// The key was accepted but no session could be opened; `reason` is what the login screen says.
struct UnlockWithoutSession
{
    LoginReason reason;
};
using UnlockOutcome = std::variant<UnlockOpened, UnlockDiscarded, UnlockWithoutSession>;

// What the device lock and the teardown need of the session controller: closing the session,
// reopening it with the unlocked data key, the open session container, the restore section and
// the wipe counter.
class ISessionCloser
{
public:
    virtual ~ISessionCloser() = default;
    virtual QCoro::Task<void> close() = 0;
    // Zeroes the key in every case; answers UnlockDiscarded once stillWanted says no.
    virtual QCoro::Task<UnlockOutcome> resumeUnlocked(UnlockedDek dek, std::function<bool()> stillWanted) = 0;
    virtual bool restoreRunning() const = 0;
    // The open session container, or none; owned by the controller.
    virtual Container* openContainer() const = 0;
    // Completes once no restore section runs (at once when none does).
    virtual QCoro::Task<void> restoreSectionEnded() = 0;
    // Raised by one at the start of every local data wipe, so a restore that waited across a
    // wipe can tell.
    virtual void raiseWipeGeneration() = 0;
};

}  // namespace sorvantik
