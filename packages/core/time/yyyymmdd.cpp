/*
 * Packs a calendar day into decimal digits and unpacks it again.
 */
#include "packages/core/time/yyyymmdd.h"

#include <QDate>

namespace sorvantik {

int yyyymmddOf(CalendarDay day)
{
    return static_cast<int>(day.year() * 10000 + day.month() * 100 + day.day());
}

std::optional<CalendarDay> dayOfYyyymmdd(qint64 value)
{
    const int year = static_cast<int>(value / 10000);
    const int month = static_cast<int>(value % 10000 / 100);
    const int day = static_cast<int>(value % 100);
    // The range is tested first, so a year cut short by the cast above is not used. 20250231 fails
    // as February 31.
    if (value <= 0 || value > 99'999'999 || !QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    return CalendarDay::of(year, month, day);
}

}  // namespace sorvantik
