#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "packages/core/time/clock_time.h"
#include "packages/timetable/timegrid/day_slots.h"

#include <QList>

#include <optional>
#include <utility>
#include <variant>

namespace sorvantik {

// Nothing now: a weekend, before the first or after the last period, a slot without a lesson, a gap.
struct NoCurrentSlot
{
    friend bool operator==(const NoCurrentSlot&, const NoCurrentSlot&) = default;
};

// The lesson that takes place now.
struct CurrentLesson
{
    TimetableLesson lesson;

    friend bool operator==(const CurrentLesson&, const CurrentLesson&) = default;
};

// A break of the time grid: its end, the day's next lesson and the break's supervision.
struct CurrentBreak
{
    ClockTime until;
    std::optional<TimetableLesson> next;
    std::optional<TimetableLesson> supervision;

    friend bool operator==(const CurrentBreak&, const CurrentBreak&) = default;
};

// What takes place right now on today's school day.
using CurrentSlot = std::variant<NoCurrentSlot, CurrentLesson, CurrentBreak>;

// From the start of the lesson's first period to the end of its last; none when either period has
// no lesson slot, so such a lesson is never current or next.
std::optional<std::pair<ClockTime, ClockTime>> spanOf(const TimetableLesson& lesson, const DaySlots& daySlots);

// The slot of time t among a shown day's lessons: a running lesson (held before cancelled, with a
// class before without; otherwise in the day's order), else the break of the grid that contains t
// with the next held lesson and the "bs" entry of that break, else nothing.
CurrentSlot deriveCurrentSlot(const QList<TimetableLesson>& lessons, ClockTime time, const DaySlots& daySlots);

}  // namespace sorvantik
