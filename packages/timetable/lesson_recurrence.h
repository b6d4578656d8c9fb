#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/school_year/school_year.h"

#include <QString>

#include <optional>

namespace sorvantik {

enum class RecurrenceEnd { semesterEnd, schoolYearEnd, customDate };

// "RecurrenceEnd.semesterEnd"
QString toString(RecurrenceEnd end);

// What a recurring lesson resolves to when it is stored.
struct ResolvedRecurrence
{
    DaySpan validity;
    int intervalWeeks = 1;
    bool isManualOverride = false;

    friend bool operator==(const ResolvedRecurrence&, const ResolvedRecurrence&) = default;
};

// The repetition chosen in the lesson dialogs.
struct ScheduleRecurrence
{
    // None: a single lesson without repetition.
    std::optional<int> intervalWeeks;
    RecurrenceEnd end = RecurrenceEnd::semesterEnd;
    // Only for customDate.
    std::optional<CalendarDay> endDate;

    // A single lesson, the dialogs' starting choice.
    static ScheduleRecurrence defaults() { return ScheduleRecurrence{}; }

    // An end before start leaves the start day only. Throws ArgumentError for a custom end
    // without a date (the dialogs never save one).
    ResolvedRecurrence resolve(CalendarDay start, const SchoolYear& year) const;

    friend bool operator==(const ScheduleRecurrence&, const ScheduleRecurrence&) = default;
};

}  // namespace sorvantik
