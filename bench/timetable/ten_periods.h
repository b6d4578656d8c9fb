#pragma once

#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <vector>

namespace sorvantik::bench {

// Ten periods of 45 minutes from 07:30 with a 15-minute break after every second one.
inline TimegridUnitList tenPeriods()
{
    std::vector<TimegridUnitEntity> units;
    int start = 7 * 60 + 30;
    for (int period = 1; period <= 10; ++period) {
        units.push_back(TimegridUnitEntity{period, ClockTime::fromMinutes(start), ClockTime::fromMinutes(start + 45),
                                           Instant::epoch()});
        start += 45 + (period % 2 == 0 ? 15 : 0);
    }
    return makeTimegridUnitList(std::move(units));
}

}  // namespace sorvantik::bench
