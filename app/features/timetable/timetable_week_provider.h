#pragma once

#include "app/features/timetable/live_lessons.h"
#include "app/features/timetable/timetable_week.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/async/async_value.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/holidays/holidays.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QString>

namespace sorvantik {

// What one week is computed from.
struct TimetableWeekInputs
{
    CalendarDay monday;
    QString viewedLabel;
    QList<SchoolClassEntity> classes;
    QList<ScheduleEntity> schedules;
    LiveLessons live;
    // Shared by the five days: DaySlots::cached converts the list once.
    TimegridUnitList units;
    Holidays holidays;
    SchoolYearConfigSet configs;
    bool isRefreshing = false;
};

// The week of its inputs: the days with their lessons, the grid's rows and the banners' counts.
TimetableWeek assembleTimetableWeek(const TimetableWeekInputs& inputs);

// The week of a Monday over the classes, the week's own and imported lessons, the viewed year's
// holidays and the time grid: an error when one of them failed (the first in that order), loading
// while one has never delivered, else the week, refreshing while an input reloads. While watched.
extern const Family<Provider<AsyncValue<TimetableWeek>>, CalendarDay> timetableWeekProvider;

}  // namespace sorvantik
