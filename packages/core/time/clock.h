#pragma once

#include "packages/core/time/instant.h"

namespace sorvantik {

// The replaceable source of the current time; tests hand in a fixed or stepped clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock
{
public:
    Instant now() const override { return Instant::now(); }
};

}  // namespace sorvantik
