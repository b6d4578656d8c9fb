#pragma once

#include "packages/core/time/clock_time.h"
#include "packages/core/time/instant.h"

#include <memory>
#include <vector>

namespace sorvantik {

// One stored period of the time grid. It carries no id: the repository derives one from the period.
struct TimegridUnitEntity
{
    int period = 1;
    ClockTime start = ClockTime::fromMinutes(0);
    ClockTime end = ClockTime::fromMinutes(0);
    Instant updatedAt;

    friend bool operator==(const TimegridUnitEntity&, const TimegridUnitEntity&) = default;
};

size_t qHash(const TimegridUnitEntity& unit, size_t seed = 0) noexcept;

// Unit lists are handed around shared and never changed afterwards, so DaySlots::cached can key
// its conversions by the list object.
using TimegridUnitList = std::shared_ptr<const std::vector<TimegridUnitEntity>>;

inline TimegridUnitList makeTimegridUnitList(std::vector<TimegridUnitEntity> units)
{
    return std::make_shared<const std::vector<TimegridUnitEntity>>(std::move(units));
}

}  // namespace sorvantik
