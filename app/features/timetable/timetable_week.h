#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "app/features/timetable/untis_day_entry.h"
#include "packages/core/time/calendar_day.h"
#include "packages/timetable/timegrid/day_periods.h"
#include "packages/timetable/timegrid/day_slots.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// Why a weekday carries no lessons.
enum class DayBlock {
    // An ordinary teaching day.
    none,
    // A holiday of the viewed school year.
    holiday,
    // Inside the school year's calendar but outside its teaching days.
    outsideTeachingWindow,
    // The day belongs to another school year than the viewed one.
    otherSchoolYear,
};

// "DayBlock.none", …
QString toString(DayBlock block);

// One weekday of the week. A blocked day has neither lessons nor day entries.
struct TimetableDayData
{
    // 1 = Monday … 5 = Friday.
    int weekday = 1;
    // The imported lessons first, then the own ones.
    QList<TimetableLesson> lessons;
    QList<UntisDayEntry> dayEntries;
    DayBlock block = DayBlock::none;
    // The day's school-year label when block is otherSchoolYear.
    std::optional<QString> otherYearLabel;

    friend bool operator==(const TimetableDayData&, const TimetableDayData&) = default;
};

size_t qHash(const TimetableDayData& day, size_t seed = 0);

// Everything the timetable shows of one school week, computed from its inputs and never changed.
struct TimetableWeek
{
    CalendarDay monday;
    // Weekday 1 to 5 in order.
    QList<TimetableDayData> days;
    DayPeriods weekPeriods;
    // One per weekday.
    QList<DayPeriods> dayPeriods;
    // One per weekday, all from the same stored grid.
    QList<DaySlots> daySlots;
    // Own lessons whose first or last period has no slot of the grid.
    int offGridOwnCount = 0;
    // Imported lessons without clock times.
    int untimedImportCount = 0;
    // An input is reloading and the week was computed from its earlier value.
    bool isRefreshing = false;

    // weekday 1 … 5.
    const DaySlots& slotsFor(int weekday) const { return daySlots.at(weekday - 1); }
    const DayPeriods& periodsFor(int weekday) const { return dayPeriods.at(weekday - 1); }

    friend bool operator==(const TimetableWeek&, const TimetableWeek&) = default;
};

size_t qHash(const TimetableWeek& week, size_t seed = 0);

}  // namespace sorvantik
