#pragma once

#include "packages/core/school_year/school_year_config.h"
#include "packages/core/school_year/school_year_scope.h"

#include <QString>

namespace sorvantik {

// One resolved school year: its label, its teaching window and the days that belong to it.
// (The row of the school_years table is a different type in the database layer.)
struct SchoolYear
{
    QString label;
    SchoolYearConfig config;
    SchoolYearScope scope;

    bool contains(CalendarDay day) const { return scope.contains(day); }
    // In the year and inside its teaching window.
    bool isTeachingDay(CalendarDay day) const { return contains(day) && config.span.contains(day); }
    // The day to show when this year is opened: the day itself when it belongs to the year,
    // else the year's first day.
    CalendarDay viewAnchor(CalendarDay day) const { return contains(day) ? day : scope.from; }

    int semesterOf(CalendarDay day) const { return config.semesterOf(day); }
    CalendarDay semesterEnd(CalendarDay day) const { return config.semesterEnd(day); }
    DaySpan semesterWindow(int semester) const { return config.semesterWindow(semester); }
    CalendarDay clampToWindow(CalendarDay day) const { return config.clampToWindow(day); }

    // Four weeks before the first to eight weeks after the last teaching day.
    DaySpan holidayFetchWindow() const
    {
        return DaySpan(config.span.start().addDays(-28), config.span.end().addDays(56));
    }

    friend bool operator==(const SchoolYear&, const SchoolYear&) = default;
};

}  // namespace sorvantik
