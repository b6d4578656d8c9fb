#pragma once

#include "packages/core/time/clock.h"

#include <chrono>

namespace sorvantik::server {

// The stand-in's time: the system's, moved on by the harness (session expiry, "today").
class StandInClock final : public Clock
{
public:
    Instant now() const override { return Instant::now().plus(m_ahead); }
    void advance(std::chrono::seconds by) { m_ahead += by; }
    void reset() { m_ahead = {}; }

private:
    std::chrono::microseconds m_ahead{0};
};

}  // namespace sorvantik::server
