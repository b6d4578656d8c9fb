#pragma once

#include "app/features/timetable/timetable_week.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/holidays/holidays.h"
#include "packages/timetable/timegrid/day_periods.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/schedule_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// Where own and imported lessons meet: which of them a week shows, how imported periods join into
// tiles, and how many grid rows the week needs. Pure; every list keeps the order it is given in.
class TimetableMergeHelper
{
public:
    // The five weekdays from monday. Blocked days stay empty; a regular own lesson gives way to an
    // imported lesson of its class in overlapping periods, a cancelled imported lesson to a single
    // lesson of its class. Own lessons of classes that are not listed are left out.
    static QList<TimetableDayData> buildGrid(const QString& viewedLabel, const QList<SchoolClassEntity>& classes,
                                             const QList<UntisDayEntry>& dayEntries, const Holidays& holidays,
                                             const QList<TimetableLesson>& untisLessons, CalendarDay monday,
                                             const QList<ScheduleEntity>& schedules,
                                             const SchoolYearConfigSet& configs);

    // Adjacent or overlapping imported periods of one lesson with equal flags joined into one tile,
    // by date, period and primary first (ties keep their given order).
    static QList<TimetableLesson> mergeUntisLessons(QList<TimetableLesson> lessons);

    // The week's rows: every day as many as the busiest unblocked day needs.
    static DayPeriods computeWeekPeriods(const QString& viewedLabel, const QList<DaySlots>& daySlots,
                                         const Holidays& holidays, const QList<TimetableLesson>& untisLessons,
                                         CalendarDay monday, const QList<ScheduleEntity>& schedules,
                                         const SchoolYearConfigSet& configs);
    static DayPeriods computePeriodsForDay(const QString& viewedLabel, CalendarDay day, const Holidays& holidays,
                                           const QList<TimetableLesson>& untisLessons,
                                           const QList<ScheduleEntity>& schedules, const SchoolYearConfigSet& configs,
                                           const DaySlots& daySlots);

    // Own lessons of the days whose first or last period has no lesson slot of its day.
    static int offGridOwnCount(const QList<TimetableDayData>& days, const QList<DaySlots>& daySlots);

    // Whether to offer "Spätere Stunden anzeigen": hidden periods, and a day to show them on (the
    // whole week without a weekday, else that weekday).
    static bool showExpandPeriodsButton(const QList<TimetableDayData>& days, std::optional<int> weekday,
                                        const DayPeriods& periods);
};

}  // namespace sorvantik
