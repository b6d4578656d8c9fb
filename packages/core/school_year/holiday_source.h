#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Where a holiday row comes from: the server, the teacher, or the teacher's suppression of a
// server holiday.
enum class HolidaySource { backend, manual, suppressed };

QString toWire(HolidaySource source);
template<>
std::optional<HolidaySource> tryFromWire<HolidaySource>(const QString& text);
// Throws FormatException "Unbekannte HolidaySource: <text>".
template<>
HolidaySource fromWire<HolidaySource>(const QString& text);
// "HolidaySource.backend"
QString toString(HolidaySource source);

}  // namespace sorvantik
