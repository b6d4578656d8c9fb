#pragma once

#include "packages/core/time/calendar_day.h"

namespace sorvantik {

// The widest range of days the system stores: the open ends of validity columns and of the
// queries that must cover every stored day.
class AppConstants
{
public:
    AppConstants() = delete;

    static CalendarDay minDbDate() { return CalendarDay::of(2000, 1, 1); }
    static CalendarDay maxDbDate() { return CalendarDay::of(2100, 1, 1); }
};

}  // namespace sorvantik
