#pragma once

#include "packages/core/time/day_span.h"
#include "packages/core/school_year/school_year.h"

#include <QList>

#include <algorithm>

namespace sorvantik {

// A school year with the spans of its holidays, as the lesson-day rule needs them.
struct YearHolidays
{
    SchoolYear schoolYear;
    QList<DaySpan> holidays;

    bool isHoliday(CalendarDay day) const
    {
        return std::any_of(holidays.cbegin(), holidays.cend(),
                           [day](const DaySpan& span) { return span.contains(day); });
    }

    friend bool operator==(const YearHolidays&, const YearHolidays&) = default;
};

}  // namespace sorvantik
