/*
 * Converts a holiday type to and from its wire text and to a log text, with one table behind all
 * three so that they stay in step.
 */
#include "packages/core/holiday_type.h"

#include "packages/core/app_error.h"
#include "packages/core/wire_enum.h"

namespace sorvantik {

namespace {

constexpr std::array<WireEntry<HolidayType>, 2> kTable{{
    {HolidayType::school, u"school", u"school"},
    {HolidayType::publicHoliday, u"public", u"public"},
}};

}  // namespace

QString toWire(HolidayType type)
{
    return QString::fromUtf16(enumEntry(kTable, type).wire);
}

template<>
HolidayType fromWire<HolidayType>(const QString& text)
{
    // Unknown text yields no value here and ends in the exception, which also receives the text.
    if (auto type = enumFromWire(kTable, text)) {
        return *type;
    }
    throw FormatException(QStringLiteral("Unbekannter holiday_type"), text);
}

QString toString(HolidayType type)
{
    return enumText(kTable, u"HolidayType", type);
}

}  // namespace sorvantik
