#pragma once

#include "packages/core/calendar_day.h"
#include "packages/core/clock_time.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid_unit_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace sorvantik::test {

inline ClockTime t(const char* text)
{
    return *ClockTime::tryParse(QString::fromLatin1(text));
}

inline CalendarDay d(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

inline TimegridUnitEntity unit(int period, const char* start, const char* end)
{
    return TimegridUnitEntity{period, t(start), t(end), Instant::epoch()};
}

// A lesson of class "c1" with the table defaults as validity unless given.
inline ScheduleEntity lesson(const char* id, int dayOfWeek, int period, int duration, int intervalWeeks = 1,
                             std::optional<DaySpan> validity = std::nullopt)
{
    ScheduleEntity schedule;
    schedule.id = QString::fromLatin1(id);
    schedule.classId = QStringLiteral("c1");
    schedule.dayOfWeek = dayOfWeek;
    schedule.period = period;
    schedule.duration = duration;
    schedule.intervalWeeks = intervalWeeks;
    if (validity) {
        schedule.validity = *validity;
    }
    return schedule;
}

// The shared-occurrence walk as written: from the first day of the common validity to a's
// weekday, then week by week to its end.
inline bool shareOccurrenceDayByDay(const ScheduleEntity& a, const ScheduleEntity& b)
{
    const auto both = a.validity.intersection(b.validity);
    if (!both) {
        return false;
    }
    CalendarDay day = both->start();
    while (day.weekday() != a.dayOfWeek) {
        day = day.next();
        if (day > both->end()) {
            return false;
        }
    }
    for (; day <= both->end(); day = day.addDays(7)) {
        if (a.occursOn(day) && b.occursOn(day)) {
            return true;
        }
    }
    return false;
}

}  // namespace sorvantik::test
