/*
 * Holds the rules for when a stored lesson occurs, which lessons belong to the same kind of series
 * and where a moved single lesson lands.
 */
#include "packages/timetable/schedule_entity.h"

#include <QHashFunctions>

namespace sorvantik {

bool ScheduleEntity::occursOn(CalendarDay day) const
{
    if (day.weekday() != dayOfWeek || !validity.contains(day)) {
        return false;
    }
    // Weeks count from the validity's first day, not from calendar weeks. With a start on
    // Wednesday, Monday lessons and interval 2, the Mondays 5, 12 and 19 days later give weeks 0,
    // 1 and 2, so the first and third occur. The first test also keeps an interval of 0 out of the
    // modulo.
    return intervalWeeks <= 1 || (validity.start().daysUntil(day) / 7) % intervalWeeks == 0;
}

bool ScheduleEntity::hasSameSeriesShapeAs(const ScheduleEntity& other) const
{
    // Period and duration are left out, so that adjoining lessons can match.
    return classId == other.classId && dayOfWeek == other.dayOfWeek && intervalWeeks == other.intervalWeeks
           && validity == other.validity && isManualOverride == other.isManualOverride;
}

DaySpan ScheduleEntity::validityMovedTo(int weekday) const
{
    if (!isSingleLesson()) {
        return validity;
    }
    // Stays in the same week: a lesson on Thursday moved to weekday 2 lands on that week's
    // Tuesday, even if that is earlier.
    const CalendarDay day = validity.start().startOfWeek().addDays(weekday - 1);
    return DaySpan(day, day);
}

size_t qHash(const ScheduleEntity& schedule, size_t seed) noexcept
{
    return qHashMulti(seed, schedule.id, schedule.classId, schedule.dayOfWeek, schedule.period, schedule.duration,
                      schedule.validity.start().epochDays(), schedule.validity.end().epochDays(),
                      schedule.updatedAt.epochMicros(), schedule.isManualOverride, schedule.intervalWeeks);
}

}  // namespace sorvantik
