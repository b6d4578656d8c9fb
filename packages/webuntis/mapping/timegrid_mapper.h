#pragma once

#include "packages/core/time/clock.h"
#include "packages/webuntis/mapping/web_untis_metadata.h"

#include <nlohmann/json_fwd.hpp>

namespace sorvantik {

class TimegridMapper
{
public:
    // The "getTimegridUnits" answer as time-grid units, first come first kept per period across
    // the days, each checked like a grid row; what is dropped becomes a finding. Throws
    // FormatException for a "day", "startTime" or "endTime" that is no integer and a "timeUnits"
    // that is no list.
    static MappedTimegrid fromJsonList(const nlohmann::ordered_json& days, const Clock& clock);
};

}  // namespace sorvantik
