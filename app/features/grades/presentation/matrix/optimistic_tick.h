#pragma once

#include "packages/core/async/write_outcome.h"

#include <optional>

namespace sorvantik {

// The check box of the matrix, the one control that shows a change before it is stored. A
// failed write takes its tick back unless a later tick was made meanwhile; once no write of the
// box is open any more after one went wrong, the box shows the stored value again, so a failed
// tick followed by a busy one cannot leave a tick that is not stored.
class OptimisticTick
{
public:
    // The stored value; shown as soon as it differs from the one stored before.
    void setStored(bool stored);
    bool shown() const { return m_local.value_or(m_stored); }

    // The teacher ticks: the new value shows at once. Answers the number of this change.
    int change(bool value);
    // The outcome of change number `change` (for the value it wrote).
    void settle(int change, bool value, bool ok);
    int pending() const { return m_pending; }

private:
    bool m_stored = false;
    std::optional<bool> m_local;
    int m_counter = 0;
    int m_pending = 0;
    bool m_failedSinceIdle = false;
};

}  // namespace sorvantik
