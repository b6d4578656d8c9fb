#pragma once

#include "packages/core/time/day_span.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/i_imported_lesson_places.h"
#include "packages/timetable/lesson_span_options.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/lesson_days/year_holidays.h"

#include <QList>
#include <QString>

#include <functional>

#include <optional>

namespace sorvantik {

// Collisions and duration options of the teacher's own lessons. Callers pass only the lessons of
// one class: lessons of different classes never collide.
class ScheduleCalculationService
{
public:
    // The lesson of others that a lesson on weekday day, periods period … period + duration − 1,
    // every intervalWeeks weeks within validity, would collide with: same weekday, intersecting
    // periods and a day on which both occur. The lowest period wins, then the first in list order.
    std::optional<ScheduleEntity> firstOverlapping(int day, int duration, const QList<ScheduleEntity>& others,
                                                   int intervalWeeks, int period, const DaySpan& validity) const;
    bool overlapsExisting(int day, int duration, const QList<ScheduleEntity>& others, int intervalWeeks, int period,
                          const DaySpan& validity) const;
    // The durations a lesson from startPeriod may have: every allowed one, then the first blocked
    // one. A period without a slot ends the day.
    LessonSpanOptions spanOptions(int day, const QList<ScheduleEntity>& others, int intervalWeeks, int startPeriod,
                                  const DaySlots& daySlots, const DaySpan& validity) const;
    // The same beside the class's imported lessons: a series whose periods run into one of them on a
    // day they share would be hidden there behind it, so such a length collides as well.
    LessonSpanOptions spanOptions(int day, const QList<ScheduleEntity>& others,
                                  const QList<ImportedLessonPlace>& imported, int intervalWeeks, int startPeriod,
                                  const DaySlots& daySlots, const DaySpan& validity) const;

    // A teaching day of the year, no weekend, no holiday, and, once the class has lessons, a day on
    // which one of them occurs. Lessons of other classes in the list do not count.
    bool isValidLessonDay(CalendarDay day, const QString& classId, const YearHolidays& holidays,
                          const QList<ScheduleEntity>& schedules) const;
    // The valid lesson day among start and the 29 days before it, not before the year's first day;
    // start itself when there is none.
    CalendarDay getMostRecentValidLessonDate(CalendarDay start, const QString& classId, const YearHolidays& holidays,
                                             const QList<ScheduleEntity>& schedules) const;
    // For date pickers: the selected day and every valid lesson day.
    std::function<bool(CalendarDay)> selectableLessonDayPredicate(const QString& classId, const YearHolidays& holidays,
                                                                  const QList<ScheduleEntity>& schedules,
                                                                  CalendarDay selected) const;
};

}  // namespace sorvantik
