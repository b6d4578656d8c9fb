#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

namespace sorvantik {

// The days that belong to one school year: from its first day up to, not including, the first
// day of the next one. Consecutive scopes meet without gap or overlap, so the summer holidays
// after a year's last day still belong to that year.
struct SchoolYearScope
{
    QString label;
    CalendarDay from;
    CalendarDay until;

    bool contains(CalendarDay day) const { return day >= from && day < until; }
    // "SchoolYearScope(24/25, 2024-08-01 00:00:00.000Z … 2025-08-01 00:00:00.000Z)"
    QString toString() const;

    // A day as the date-time text "2024-08-01 00:00:00.000Z" that messages about scopes use.
    static QString dayText(CalendarDay day);

    friend bool operator==(const SchoolYearScope&, const SchoolYearScope&) = default;
};

}  // namespace sorvantik
