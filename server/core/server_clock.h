#pragma once

#include "packages/core/time/clock.h"

#include <chrono>
#include <optional>

namespace sorvantik::server {

// The one source of the server's time: the system clock shifted by an offset, or a fixed
// moment. Tests move it through the admin listener.
class ServerClock final : public Clock
{
public:
    Instant now() const override;

    void setOffset(std::chrono::milliseconds offset);
    void setFixed(Instant moment);
    void reset();

private:
    std::chrono::milliseconds m_offset{0};
    std::optional<Instant> m_fixed;
};

}  // namespace sorvantik::server
