#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// The object of a stored retention text: none for no text, text that is no JSON (the format
// error is swallowed) and any value that is no object.
std::optional<nlohmann::ordered_json> retentionJsonObject(const std::optional<QString>& text);
// The day under the key, its value taken as text whatever its type; none unless "YYYY-MM-DD".
std::optional<CalendarDay> retentionJsonDay(const nlohmann::ordered_json& object, const char* key);

}  // namespace sorvantik
