#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock_span.h"
#include "packages/timetable/timegrid/timegrid_fault.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// A lesson whose times fit no place of the day's grid; it is imported all the same.
struct UntisOffGridLesson
{
    CalendarDay day;
    ClockSpan span;
    std::optional<QString> lessonType;

    friend bool operator==(const UntisOffGridLesson&, const UntisOffGridLesson&) = default;
};

// A period without a usable day or time span; id is its WebUntis id.
struct UntisIncompleteRow
{
    std::optional<QString> id;

    friend bool operator==(const UntisIncompleteRow&, const UntisIncompleteRow&) = default;
};

// A time-grid unit that failed the row check; day is WebUntis' day number.
struct UntisTimegridUnitSkipped
{
    int day = 0;
    int period = 0;
    TimegridRowFault fault;

    friend bool operator==(const UntisTimegridUnitSkipped&, const UntisTimegridUnitSkipped&) = default;
};

// A later unit of a period number with other times than the one kept.
struct UntisTimegridDuplicatePeriod
{
    int day = 0;
    int period = 0;

    friend bool operator==(const UntisTimegridDuplicatePeriod&, const UntisTimegridDuplicatePeriod&) = default;
};

// A day whose unit names gave no distinct positive period numbers, numbered by start time instead.
struct UntisTimegridDayRenumbered
{
    int day = 0;

    friend bool operator==(const UntisTimegridDayRenumbered&, const UntisTimegridDayRenumbered&) = default;
};

// What a mapper did not take over cleanly.
using UntisImportFinding = std::variant<UntisOffGridLesson, UntisIncompleteRow, UntisTimegridUnitSkipped,
                                        UntisTimegridDuplicatePeriod, UntisTimegridDayRenumbered>;

// "UntisOffGridLesson(2025-09-01 07:00–07:40, ?)", "UntisTimegridUnitSkipped(Tag 1, 2.: …)", …
QString toString(const UntisImportFinding& finding);

}  // namespace sorvantik
