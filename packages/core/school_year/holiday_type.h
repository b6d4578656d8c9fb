#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

namespace sorvantik {

// School holidays or public holidays. "public" is a C++ keyword, so the second value is
// publicHoliday; its wire value and log name stay "public".
enum class HolidayType { school, publicHoliday };

QString toWire(HolidayType type);
// Exact match of "school" or "public"; otherwise throws FormatException "Unbekannter holiday_type".
template<>
HolidayType fromWire<HolidayType>(const QString& text);
// "HolidayType.school", "HolidayType.public"
QString toString(HolidayType type);

}  // namespace sorvantik
