/*
 * Pairs a school year with its merged holidays and answers whether a day falls into one of them.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year.h"
#include "packages/holidays/holiday_entity.h"

#include <QList>

namespace sorvantik {

// The merged holidays of one school year.
struct Holidays
{
    SchoolYear schoolYear;
    QList<HolidayEntity> holidays;

    bool isHoliday(CalendarDay day) const
    {
        // Stops at the first span that contains the day, so overlapping holidays do no harm and an
        // empty list gives false.
        for (const HolidayEntity& holiday : holidays) {
            if (holiday.includesDate(day)) {
                return true;
            }
        }
        return false;
    }

    friend bool operator==(const Holidays&, const Holidays&) = default;
};

}  // namespace sorvantik
