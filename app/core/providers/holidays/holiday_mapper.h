#pragma once

#include "packages/holidays/holiday_fetch_result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// One entry of the holiday endpoint's answer.
class HolidayMapper
{
public:
    // None for a type other than "school" or "public" and for a span whose start is after its
    // end (cached, it would break every read of its year). A "start_date" or "end_date" that is
    // not a "YYYY-MM-DD" text throws FormatException. An empty or missing name is "Freier Tag".
    static std::optional<HolidayFetchResult> fromJson(const nlohmann::json& entry);
};

}  // namespace sorvantik
