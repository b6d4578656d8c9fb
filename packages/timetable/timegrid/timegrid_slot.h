/*
 * Holds a numbered period as a plain value to compare, hash and print.
 */
#pragma once

#include "packages/core/time/clock_time.h"

#include <QString>

namespace sorvantik {

// One period of a validated grid.
struct TimegridSlot
{
    int period = 1;
    ClockTime start = ClockTime::fromMinutes(0);
    ClockTime end = ClockTime::fromMinutes(0);

    // Not clamped: 07:30 to 08:15 gives 45, an end before the start a negative number.
    int minutes() const noexcept { return end.minutes() - start.minutes(); }
    // "1. 07:30–08:15"
    QString toString() const;

    friend bool operator==(const TimegridSlot&, const TimegridSlot&) = default;
};

size_t qHash(const TimegridSlot& slot, size_t seed = 0) noexcept;

}  // namespace sorvantik
