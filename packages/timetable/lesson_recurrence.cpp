/*
 * Turns the repetition chosen for a lesson into the validity span and week interval to store.
 */
#include "packages/timetable/lesson_recurrence.h"

#include "packages/core/app_error.h"

namespace sorvantik {

QString toString(RecurrenceEnd end)
{
    switch (end) {
    case RecurrenceEnd::semesterEnd:
        return QStringLiteral("RecurrenceEnd.semesterEnd");
    case RecurrenceEnd::schoolYearEnd:
        return QStringLiteral("RecurrenceEnd.schoolYearEnd");
    case RecurrenceEnd::customDate:
        return QStringLiteral("RecurrenceEnd.customDate");
    }
    return {};
}

ResolvedRecurrence ScheduleRecurrence::resolve(CalendarDay start, const SchoolYear& year) const
{
    // A single lesson is stored as a one-day span and marked as a manual override; end and endDate
    // are ignored.
    if (!intervalWeeks) {
        return ResolvedRecurrence{DaySpan(start, start), 1, true};
    }
    CalendarDay last = start;
    switch (end) {
    case RecurrenceEnd::customDate:
        if (!endDate) {
            throw ArgumentError(QStringLiteral("Wiederholung bis zu einem eigenen Datum ohne Datum"),
                                QStringLiteral("endDate"));
        }
        last = *endDate;
        break;
    case RecurrenceEnd::schoolYearEnd:
        last = year.config.span.end();
        break;
    case RecurrenceEnd::semesterEnd:
        last = year.semesterEnd(start);
        break;
    }
    // std::max keeps the span from ending before it starts: a start on 10 March with an end on 3
    // March gives 10 March to 10 March.
    return ResolvedRecurrence{DaySpan(start, std::max(start, last)), *intervalWeeks, false};
}

}  // namespace sorvantik
