/*
 * Carries one holiday from the download to the cache, with its key built from the two days alone.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/holiday_type.h"
#include "packages/holidays/holiday_entity.h"

#include <QString>

namespace sorvantik {

// One downloaded holiday.
struct HolidayFetchResult
{
    QString name;
    CalendarDay start;
    CalendarDay end;
    HolidayType type = HolidayType::school;

    // Built by the same function as HolidayEntity::key(), so both can be compared; name and type
    // play no part.
    QString key() const { return holidayKey(start, end); }

    friend bool operator==(const HolidayFetchResult&, const HolidayFetchResult&) = default;
};

}  // namespace sorvantik
