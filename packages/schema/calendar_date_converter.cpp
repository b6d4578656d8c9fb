/*
 * Reads a stored day; a value that is no text is turned into one first, so CalendarDay::parse
 * judges both.
 */
#include "packages/schema/calendar_date_converter.h"

namespace sorvantik {

CalendarDay CalendarDateConverter::fromSql(const SqlValue& value)
{
    const auto* text = std::get_if<QString>(&value);
    return CalendarDay::parse(text ? *text : sqlValueText(value));
}

}  // namespace sorvantik
