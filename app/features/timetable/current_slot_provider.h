#pragma once

#include "app/features/timetable/current_slot.h"
#include "packages/core/async/async_value.h"
#include "packages/injection/provider.h"

namespace sorvantik {

// The slot of now, again at every minute tick and whenever today's week changes: nothing on a
// weekend (no week is watched then), else loading or failed with today's week, else the slot among
// the lessons today shows. While watched.
extern const Provider<AsyncValue<CurrentSlot>> currentSlotProvider;

}  // namespace sorvantik
