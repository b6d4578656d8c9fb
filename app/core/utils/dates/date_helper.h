#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"

#include <QString>

namespace sorvantik {

// Dates and times written the German way. The year is always its plain number.
class DateHelper
{
public:
    // 05.03.2024
    static QString formatDate(CalendarDay day);
    // 5.3.
    static QString formatDayMonth(CalendarDay day);
    // 5.3.2024
    static QString formatDayMonthYear(CalendarDay day);
    // formatDate of the local day of the moment.
    static QString formatInstantDate(Instant instant);
    // 09:07, in local time.
    static QString formatTime(Instant instant);
};

}  // namespace sorvantik
