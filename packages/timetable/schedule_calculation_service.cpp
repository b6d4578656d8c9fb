/*
 * Decides whether lessons collide, how long a new lesson may be and which days count as lesson
 * days. Collisions are found in two stages: a cheap comparison of weekday and periods, then a walk
 * over the weeks to find a day on which both series occur. The duration options repeat that check
 * for each longer length until one is blocked. The lesson-day methods all rest on
 * isValidLessonDay. The class keeps no state, so results depend only on the arguments.
 */
#include "packages/timetable/schedule_calculation_service.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace sorvantik {

namespace {

// Whether a and b occur on a common day. On a's weekday within both validities, each series'
// week number rises by one per week, so whether both occur repeats after lcm(intervals) weeks:
// the walk stops there instead of running through validities of up to a century.
bool shareOccurrence(const ScheduleEntity& a, const ScheduleEntity& b)
{
    // No day can match a weekday outside 1 to 7, so such a lesson never occurs.
    if (a.dayOfWeek < 1 || a.dayOfWeek > 7) {
        return false;
    }
    const std::optional<DaySpan> both = a.validity.intersection(b.validity);
    if (!both) {
        return false;
    }
    // The first day of the common span that falls on a's weekday. With a span starting on a
    // Thursday (4) and a lesson on Tuesday (2), (2 - 4 + 7) % 7 = 5 days later. Adding 7 keeps the
    // remainder from going negative.
    const CalendarDay first = both->start().addDays((a.dayOfWeek - both->start().weekday() + 7) % 7);
    if (first > both->end()) {
        return false;
    }
    const int64_t lastWeek = first.daysUntil(both->end()) / 7;
    // occursOn treats an interval of 1 or less as weekly, and so does this; an lcm with 0 would be
    // 0 and the loop would never run. The 64-bit type leaves room for the product of two int
    // intervals.
    const int64_t repeat = std::lcm(int64_t{std::max(a.intervalWeeks, 1)}, int64_t{std::max(b.intervalWeeks, 1)});
    // Week 0 counts, so repeat - 1 is the last week worth testing: intervals 2 and 3 give weeks 0
    // to 5. Two series every 2 weeks that start a week apart are cleared after weeks 0 and 1.
    const int64_t weeks = std::min(lastWeek, repeat - 1);
    for (int64_t week = 0; week <= weeks; ++week) {
        const CalendarDay day = first.addWeeks(week);
        if (a.occursOn(day) && b.occursOn(day)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ScheduleEntity> ScheduleCalculationService::firstOverlapping(int day, int duration,
                                                                           const QList<ScheduleEntity>& others,
                                                                           int intervalWeeks, int period,
                                                                           const DaySpan& validity) const
{
    // The proposed lesson as an entity, so that it follows the same occurrence rule as stored
    // ones. Its classId stays unset because nothing here compares it.
    ScheduleEntity probe;
    probe.dayOfWeek = day;
    probe.period = period;
    probe.duration = duration;
    probe.validity = validity;
    probe.intervalWeeks = intervalWeeks;
    // Points into others, which stays unchanged during the loop; the caller gets a copy.
    const ScheduleEntity* found = nullptr;
    for (const ScheduleEntity& other : others) {
        // Both ends are inclusive: periods 3 to 4 and a lesson starting at 5 do not meet, because
        // 4 < 5.
        if (other.dayOfWeek != day || other.lastPeriod() < period || probe.lastPeriod() < other.period) {
            continue;
        }
        // A later lesson at the same or a higher period cannot win; skip its walk.
        if (found && other.period >= found->period) {
            continue;
        }
        if (shareOccurrence(probe, other)) {
            found = &other;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return *found;
}

bool ScheduleCalculationService::overlapsExisting(int day, int duration, const QList<ScheduleEntity>& others,
                                                  int intervalWeeks, int period, const DaySpan& validity) const
{
    return firstOverlapping(day, duration, others, intervalWeeks, period, validity).has_value();
}

LessonSpanOptions ScheduleCalculationService::spanOptions(int day, const QList<ScheduleEntity>& others,
                                                          int intervalWeeks, int startPeriod, const DaySlots& daySlots,
                                                          const DaySpan& validity) const
{
    LessonSpanOptions result{startPeriod, {}};
    const int highest = daySlots.maxSelectable();
    const std::optional<LessonSlot> startSlot = daySlots.slotFor(startPeriod);
    for (int count = 1;; ++count) {
        const int last = startPeriod + count - 1;
        // One period past the highest selectable one is still tried, so that the end of the day
        // can be reported as a block. With highest 8, start 7 and no slot for 9, counts 1 and 2
        // are checked for collisions and count 3 gets DayEnds{8}. A start beyond highest + 1 gives
        // an empty list.
        if (last > highest + 1) {
            break;
        }
        const std::optional<LessonSlot> lastSlot = daySlots.slotFor(last);
        std::optional<SpanBlock> block;
        if (lastSlot) {
            if (auto collision = firstOverlapping(day, count, others, intervalWeeks, startPeriod, validity)) {
                // The colliding lesson may have begun before startPeriod: for one in periods 3 to
                // 5 and a start at 4, the block names period 4, the first one that is really in
                // the way.
                block = CollidesWith{std::max(collision->period, startPeriod)};
            }
        } else {
            block = DayEnds{last - 1};
        }
        // The blocked duration is added too, before the loop ends. Where the day ends it has no
        // end time, so its timeLabel is empty.
        result.options.append(LessonSpanOption{count, startSlot ? std::optional(startSlot->start) : std::nullopt,
                                               lastSlot ? std::optional(lastSlot->end) : std::nullopt, block});
        if (block) {
            break;
        }
    }
    return result;
}

LessonSpanOptions ScheduleCalculationService::spanOptions(int day, const QList<ScheduleEntity>& others,
                                                          const QList<ImportedLessonPlace>& imported, int intervalWeeks,
                                                          int startPeriod, const DaySlots& daySlots,
                                                          const DaySpan& validity) const
{
    QList<ScheduleEntity> occupied = others;
    for (const ImportedLessonPlace& place : imported) {
        // An imported lesson occupies its periods on its one day, as a single lesson would.
        ScheduleEntity lesson;
        lesson.dayOfWeek = place.date.weekday();
        lesson.period = place.period;
        lesson.duration = place.periodCount;
        // With a one-day validity the interval does not matter: the only possible day lies 0 weeks
        // after the start, which occursOn accepts for every interval.
        lesson.validity = DaySpan(place.date, place.date);
        occupied.append(lesson);
    }
    return spanOptions(day, occupied, intervalWeeks, startPeriod, daySlots, validity);
}

bool ScheduleCalculationService::isValidLessonDay(CalendarDay day, const QString& classId, const YearHolidays& holidays,
                                                  const QList<ScheduleEntity>& schedules) const
{
    if (!holidays.schoolYear.isTeachingDay(day) || day.weekday() >= 6 || holidays.isHoliday(day)) {
        return false;
    }
    bool hasLessons = false;
    for (const ScheduleEntity& schedule : schedules) {
        if (schedule.classId != classId) {
            continue;
        }
        if (schedule.occursOn(day)) {
            return true;
        }
        // A lesson of the class counts even if it never occurs near this day. One expired series
        // is therefore enough to make days without a lesson invalid.
        hasLessons = true;
    }
    // For a class with no lessons at all, passing the calendar checks above is enough.
    return !hasLessons;
}

CalendarDay ScheduleCalculationService::getMostRecentValidLessonDate(CalendarDay start, const QString& classId,
                                                                     const YearHolidays& holidays,
                                                                     const QList<ScheduleEntity>& schedules) const
{
    const CalendarDay lower = holidays.schoolYear.scope.from;
    CalendarDay day = start;
    // Starting on a Sunday for a class with weekly Friday lessons, steps 0 and 1 reject the
    // weekend and step 2 returns Friday, unless it is a holiday.
    for (int step = 0; step < 30 && day >= lower; ++step, day = day.previous()) {
        if (isValidLessonDay(day, classId, holidays, schedules)) {
            return day;
        }
    }
    // The caller cannot tell this fallback from a match, so the returned day is not guaranteed to
    // be a valid lesson day.
    return start;
}

std::function<bool(CalendarDay)>
ScheduleCalculationService::selectableLessonDayPredicate(const QString& classId, const YearHolidays& holidays,
                                                         const QList<ScheduleEntity>& schedules,
                                                         CalendarDay selected) const
{
    // Everything is captured by value, the service included, because the predicate is used after
    // this call has returned. It keeps judging by these lists even if the schedules change later.
    return [self = *this, classId, holidays, schedules, selected](CalendarDay day) {
        return day == selected || self.isValidLessonDay(day, classId, holidays, schedules);
    };
}

}  // namespace sorvantik
