#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/schema/sql_value.h"

namespace sorvantik {

// Calendar days as TEXT "YYYY-MM-DD"; reading fails as CalendarDay::parse does.
struct CalendarDateConverter
{
    static SqlValue toSql(const CalendarDay& day) { return day.toIso(); }
    static CalendarDay fromSql(const SqlValue& value);
};

}  // namespace sorvantik
