#pragma once

#include "app/core/security/unlocked_dek.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <variant>

namespace sorvantik {

// What became of an unlock handed to the session controller.
struct UnlockOpened
{
};
// The unlock was no longer wanted (the app was hidden meanwhile).
struct UnlockDiscarded
{
};
// The key was accepted but no session could be opened; `reason` is the login screen's "reason".
struct UnlockWithoutSession
{
    QString reason;
};
using UnlockOutcome = std::variant<UnlockOpened, UnlockDiscarded, UnlockWithoutSession>;

// What the device lock needs of the session controller: closing the session when it locks,
// reopening it with the unlocked data key, and whether a backup restore runs.
class ISessionCloser
{
public:
    virtual ~ISessionCloser() = default;
    virtual QCoro::Task<void> close() = 0;
    // Zeroes the key in every case; answers UnlockDiscarded once stillWanted says no.
    virtual QCoro::Task<UnlockOutcome> resumeUnlocked(UnlockedDek dek, std::function<bool()> stillWanted) = 0;
    virtual bool restoreRunning() const = 0;
};

}  // namespace sorvantik
