/*
 * Finds the day columns by setting flags, one per day of the span, and reading them out in order.
 * The holidays are marked first because imported and scheduled days are checked against them; the
 * extra days are added without that check. As a day is just a flag, repeats collapse and the
 * result is ascending without sorting.
 */
#include "app/features/grades/presentation/matrix_date_calculator.h"

#include <vector>

namespace sorvantik {

QList<CalendarDay> MatrixDateCalculator::calculate(MatrixDateInput input)
{
    const DaySpan& span = input.span;
    const int64_t first = span.start().epochDays();
    // Both ends count, hence the plus one: day numbers 100 to 102 give length 3 and slots 0 to 2.
    const auto length = static_cast<size_t>(span.end().epochDays() - first + 1);
    // One flag per day of the year: days outside it are never taken, whatever their source.
    std::vector<bool> holiday(length, false);
    std::vector<bool> taken(length, false);
    // Valid only for days inside the span: an earlier day would wrap to a huge index, so each use
    // is preceded by contains or intersection.
    const auto slot = [first](CalendarDay day) { return static_cast<size_t>(day.epochDays() - first); };

    for (const HolidayEntity& entry : input.holidays) {
        if (const std::optional<DaySpan> inside = entry.span.intersection(span)) {
            for (const CalendarDay day : inside->days()) {
                holiday[slot(day)] = true;
            }
        }
    }
    for (const CalendarDay day : input.importedDays) {
        if (span.contains(day) && !holiday[slot(day)]) {
            taken[slot(day)] = true;
        }
    }
    for (const ScheduleEntity& schedule : input.schedules) {
        const std::optional<DaySpan> inside = schedule.validity.intersection(span);
        if (!inside) {
            continue;
        }
        for (const CalendarDay day : inside->days()) {
            if (!holiday[slot(day)] && schedule.occursOn(day)) {
                taken[slot(day)] = true;
            }
        }
    }
    // A day with a grade or an absence shows even in the holidays.
    for (const CalendarDay day : input.extraDays) {
        if (span.contains(day)) {
            taken[slot(day)] = true;
        }
    }

    QList<CalendarDay> days;
    for (size_t index = 0; index < length; ++index) {
        if (taken[index]) {
            days.append(CalendarDay::fromEpochDays(first + static_cast<int64_t>(index)));
        }
    }
    return days;
}

}  // namespace sorvantik
