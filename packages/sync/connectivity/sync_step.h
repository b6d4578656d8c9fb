#pragma once

#include "packages/sync/connectivity/sync_connection_event.h"
#include "packages/sync/connectivity/sync_connection_state.h"
#include "packages/sync/connectivity/sync_effect.h"

#include <vector>

namespace sorvantik {

struct SyncStepResult
{
    std::vector<SyncEffect> effects;
    SyncConnectionState state;
};

// The real-time channel's connection machine: one event in, the effects to carry out (in order)
// and the next state out. Pure: no clock, no timer, no input or output; `now` is the current time
// and `random` a number in [0, 1) for the reconnect jitter.
SyncStepResult syncStep(const SyncConnectionState& state, const SyncConnectionEvent& event, Instant now, double random);

}  // namespace sorvantik
