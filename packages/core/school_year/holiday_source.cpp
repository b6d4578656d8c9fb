/*
 * Converts the origin of a holiday to and from its wire text through a single table, which also
 * supplies the log text. For reading, tryFromWire returns none for unknown text, and fromWire
 * builds on it and throws.
 */
#include "packages/core/school_year/holiday_source.h"

#include "packages/core/app_error.h"
#include "packages/core/text/wire_enum.h"

namespace sorvantik {

namespace {

// A new enum value needs its own row here and a higher array size.
constexpr std::array<WireEntry<HolidaySource>, 3> kHolidaySourceTable{{
    {HolidaySource::backend, u"backend", u"backend"},
    {HolidaySource::manual, u"manual", u"manual"},
    {HolidaySource::suppressed, u"suppressed", u"suppressed"},
}};

}  // namespace

QString toWire(HolidaySource source)
{
    return QString::fromUtf16(enumEntry(kHolidaySourceTable, source).wire);
}

template<>
std::optional<HolidaySource> tryFromWire<HolidaySource>(const QString& text)
{
    return enumFromWire(kHolidaySourceTable, text);
}

template<>
HolidaySource fromWire<HolidaySource>(const QString& text)
{
    if (auto source = tryFromWire<HolidaySource>(text)) {
        return *source;
    }
    throw FormatException(QStringLiteral("Unbekannte HolidaySource: ") + text, text);
}

QString toString(HolidaySource source)
{
    return enumText(kHolidaySourceTable, u"HolidaySource", source);
}

}  // namespace sorvantik
