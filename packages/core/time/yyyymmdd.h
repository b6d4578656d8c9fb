#pragma once

#include "packages/core/time/calendar_day.h"

#include <QtGlobal>

#include <optional>

namespace sorvantik {

// A day written as the integer YYYYMMDD, as WebUntis writes dates.
int yyyymmddOf(CalendarDay day);
// The day of such an integer; none for a value that names no real day (20250231, 0, negative).
std::optional<CalendarDay> dayOfYyyymmdd(qint64 value);

}  // namespace sorvantik
