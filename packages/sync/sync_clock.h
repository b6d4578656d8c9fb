#pragma once

#include "packages/core/instant.h"

#include <QCoroTask>

#include <optional>

namespace sorvantik {

// The device's hybrid clock, as far as the rest of the app reads it.
class SyncClock
{
public:
    virtual ~SyncClock() = default;

    // The last server time learned from an answer (the clock row's server_seen_us), or none.
    virtual QCoro::Task<std::optional<Instant>> lastServerTime() = 0;
};

}  // namespace sorvantik
