#pragma once

#include "packages/core/time/clock_time.h"

#include <QString>

namespace sorvantik {

// Where a day's slots come from: the stored grid, or the default grid when none is stored.
enum class SlotOrigin { grid, defaultGrid };

// "grid", "defaultGrid"
QString nameOf(SlotOrigin origin);

// A stretch of the school day; a slot's end belongs to what follows it.
struct DaySlot
{
    ClockTime start = ClockTime::fromMinutes(0);
    ClockTime end = ClockTime::fromMinutes(0);

    bool contains(ClockTime time) const noexcept { return start <= time && time < end; }

    friend bool operator==(const DaySlot&, const DaySlot&) = default;
};

struct LessonSlot : DaySlot
{
    int period = 1;
    SlotOrigin origin = SlotOrigin::grid;

    // "LessonSlot(1. 07:30–08:15, grid)"
    QString toString() const;

    friend bool operator==(const LessonSlot&, const LessonSlot&) = default;
};

// The break after period, with the origin of that period's slot.
struct BreakSlot : DaySlot
{
    int period = 1;
    SlotOrigin origin = SlotOrigin::grid;

    // "BreakSlot(nach 1. 08:15–08:25)"
    QString toString() const;

    friend bool operator==(const BreakSlot&, const BreakSlot&) = default;
};

size_t qHash(const LessonSlot& slot, size_t seed = 0) noexcept;
size_t qHash(const BreakSlot& slot, size_t seed = 0) noexcept;

}  // namespace sorvantik
