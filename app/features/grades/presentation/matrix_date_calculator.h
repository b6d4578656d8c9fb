#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/holidays/holiday_entity.h"
#include "packages/timetable/schedule_entity.h"

#include <QList>

namespace sorvantik {

// What the grade matrix's lesson days are made of; copied whole into the worker that combines it.
struct MatrixDateInput
{
    // Every lesson of the class, each with its validity.
    QList<ScheduleEntity> schedules;
    // The holidays of the class's school year.
    QList<HolidayEntity> holidays;
    // Days on which something was recorded; may repeat.
    QList<CalendarDay> extraDays;
    // Days with imported, not cancelled lessons of the class.
    QList<CalendarDay> importedDays;
    // The class's school year, both ends included.
    DaySpan span;
};

// The day columns of the grade matrix: the own and imported lesson days outside the holidays,
// and every recorded day (holiday or not), all inside the school year. Pure; runs on a worker.
class MatrixDateCalculator
{
public:
    MatrixDateCalculator() = delete;

    // Ascending, without repeats.
    static QList<CalendarDay> calculate(MatrixDateInput input);
};

}  // namespace sorvantik
