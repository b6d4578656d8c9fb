#pragma once

#include <exception>

namespace sorvantik {

// Thrown by SyncClock::requireAligned while this process has not learned the server's time:
// nothing is pushed before that.
class ClockNotAligned final : public std::exception
{
public:
    const char* what() const noexcept override
    {
        return "ClockNotAligned: Gepusht wird erst nach der ersten Server-Zeit.";
    }
};

}  // namespace sorvantik
