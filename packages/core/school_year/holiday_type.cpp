/*
 * Converts a holiday type to and from its wire text and log text through one table.
 */
#include "packages/core/school_year/holiday_type.h"

#include "packages/core/app_error.h"
#include "packages/core/text/wire_enum.h"

namespace sorvantik {

namespace {

// The rows tie the enum value publicHoliday to the text "public", so that word, not the C++ name,
// is what fromWire accepts.
constexpr std::array<WireEntry<HolidayType>, 2> kHolidayTypeTable{{
    {HolidayType::school, u"school", u"school"},
    {HolidayType::publicHoliday, u"public", u"public"},
}};

}  // namespace

QString toWire(HolidayType type)
{
    return QString::fromUtf16(enumEntry(kHolidayTypeTable, type).wire);
}

template<>
HolidayType fromWire<HolidayType>(const QString& text)
{
    if (auto type = enumFromWire(kHolidayTypeTable, text)) {
        return *type;
    }
    throw FormatException(QStringLiteral("Unbekannter holiday_type"), text);
}

QString toString(HolidayType type)
{
    return enumText(kHolidayTypeTable, u"HolidayType", type);
}

}  // namespace sorvantik
