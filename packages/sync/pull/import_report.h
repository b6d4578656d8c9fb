#pragma once

#include "packages/sync/pull/device_counter_event.h"

namespace sorvantik {

// The device counters one page (or the completion of a full pull) added; empty when nothing counted.
struct ImportReport
{
    DeviceCounts counts;

    friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

}  // namespace sorvantik
