#pragma once

#include "packages/core/time/clock_span.h"
#include "packages/timetable/timegrid/day_slots.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// A run of count periods from period.
struct PlacedInSlot
{
    int period = 1;
    int count = 1;

    friend bool operator==(const PlacedInSlot&, const PlacedInSlot&) = default;
};

// The lesson fits no run of periods (nor, for a "bs" lesson, a break).
struct PlacedOffGrid
{
    friend bool operator==(const PlacedOffGrid&, const PlacedOffGrid&) = default;
};

// Where an imported lesson lies in the day's grid.
struct UntisPlacement
{
    std::variant<PlacedInSlot, PlacedOffGrid> place;

    // A "bs" lesson (supervision) belongs on a break, every other lesson on a run of periods.
    static UntisPlacement of(const ClockSpan& span, const std::optional<QString>& lessonType, const DaySlots& daySlots);

    bool isOffGrid() const { return std::holds_alternative<PlacedOffGrid>(place); }
    // "PlacedInSlot(3.+2)", "PlacedOffGrid"
    QString toString() const;

    friend bool operator==(const UntisPlacement&, const UntisPlacement&) = default;
};

}  // namespace sorvantik
