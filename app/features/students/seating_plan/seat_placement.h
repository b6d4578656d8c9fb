#pragma once

#include "packages/core/xy_pos.h"

#include <optional>
#include <variant>

namespace sorvantik {

// A pupil's desk went to this free slot.
struct SeatPlaced
{
    XyPos point;

    friend bool operator==(const SeatPlaced&, const SeatPlaced&) = default;
};

// No free slot was left.
struct RoomFull
{
    friend bool operator==(const RoomFull&, const RoomFull&) = default;
};

// The result of placing one pupil.
using SeatPlacement = std::variant<SeatPlaced, RoomFull>;

// The result of placing several pupils in order.
struct PlaceAllResult
{
    // The point of the last pupil placed; none when none was.
    std::optional<XyPos> lastPlaced;
    int notPlaced = 0;
    int placed = 0;

    friend bool operator==(const PlaceAllResult&, const PlaceAllResult&) = default;
};

// Where a desk dropped at a point would go, and whether it would overlap another desk there.
struct SeatSnap
{
    XyPos point;
    bool collides = false;

    friend bool operator==(const SeatSnap&, const SeatSnap&) = default;
};

}  // namespace sorvantik
