/*
 * Test helpers turn short literals into clock times, days, grid units and lessons, and give a slow
 * reference for the duration options. The reference lengthens a lesson from its start period one
 * period at a time and asks the day-by-day walk whether each longer version meets another lesson
 * on a real date. Its value lies in plain enumeration, so it should not borrow shortcuts from the
 * service it is compared with.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock_time.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/lesson_span_options.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QString>

#include <algorithm>

#include <optional>
#include <vector>

namespace sorvantik::test {

inline ClockTime t(const char* text)
{
    // The text has to be a valid clock time, because the parse result is dereferenced without a
    // check.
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
        // Stepping from a Wednesday to a Monday lesson takes five days. The check after each step
        // keeps the walk inside the common validity and ends it when that holds no such weekday.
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

// The duration options as written, over the week-by-week walk: the oracle and the benchmark's
// baseline for ScheduleCalculationService::spanOptions.
inline LessonSpanOptions spanOptionsDayByDay(int day, const QList<ScheduleEntity>& others, int intervalWeeks, int start,
                                             const DaySlots& daySlots, const DaySpan& validity)
{
    ScheduleEntity probe;
    probe.dayOfWeek = day;
    probe.period = start;
    probe.intervalWeeks = intervalWeeks;
    probe.validity = validity;
    LessonSpanOptions result{start, {}};
    // The bound goes one past the highest slot so that the end of the day is itself reported: with
    // 8 periods and start 7, counts 1 and 2 fit and count 3 ends with DayEnds{8}.
    for (int count = 1; start + count - 1 <= daySlots.maxSelectable() + 1; ++count) {
        const int last = start + count - 1;
        probe.duration = count;
        std::optional<SpanBlock> block;
        if (daySlots.isSelectable(last)) {
            const ScheduleEntity* found = nullptr;
            for (const ScheduleEntity& other : others) {
                const bool meets = other.dayOfWeek == day && other.lastPeriod() >= start && last >= other.period
                                   && shareOccurrenceDayByDay(probe, other);
                // The earliest colliding lesson wins; on equal periods the first in the list
                // stays.
                if (meets && (!found || other.period < found->period)) {
                    found = &other;
                }
            }
            if (found) {
                // A lesson that began before start is reported at start: one over periods 2 and 3
                // met from start 3 gives 3.
                block = CollidesWith{std::max(found->period, start)};
            }
        } else {
            block = DayEnds{last - 1};
        }
        const auto startSlot = daySlots.slotFor(start);
        const auto lastSlot = daySlots.slotFor(last);
        // The blocked length is appended too, so a block can only sit on the last option.
        result.options.append(LessonSpanOption{count, startSlot ? std::optional(startSlot->start) : std::nullopt,
                                               lastSlot ? std::optional(lastSlot->end) : std::nullopt, block});
        if (block) {
            break;
        }
    }
    return result;
}

}  // namespace sorvantik::test
