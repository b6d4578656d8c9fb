#pragma once

#include "app/features/timetable/timetable_week.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/stack_trace.h"

#include <exception>
#include <variant>

namespace sorvantik {

// No week can be shown yet.
struct WeekPending
{
    friend bool operator==(const WeekPending&, const WeekPending&) = default;
};

// The selected week is computed.
struct WeekReady
{
    TimetableWeek week;

    friend bool operator==(const WeekReady&, const WeekReady&) = default;
};

// The last ready week stays on screen while requestedMonday's week is computed.
struct WeekStale
{
    TimetableWeek week;
    CalendarDay requestedMonday;

    // The user moved to another week; false while the same week is recomputed.
    bool isForeign() const { return week.monday != requestedMonday; }

    friend bool operator==(const WeekStale&, const WeekStale&) = default;
};

// The selected week failed; errors compare by identity.
struct WeekFailed
{
    std::exception_ptr error;
    StackTrace stackTrace;

    friend bool operator==(const WeekFailed&, const WeekFailed&) = default;
};

// What the timetable screen shows of the selected week.
using TimetableWeekDisplay = std::variant<WeekPending, WeekReady, WeekStale, WeekFailed>;

}  // namespace sorvantik
