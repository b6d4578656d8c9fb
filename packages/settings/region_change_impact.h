#pragma once

#include <variant>

namespace sorvantik {

// The new country keeps the school-year boundary.
struct NoBoundaryShift
{
    friend bool operator==(const NoBoundaryShift&, const NoBoundaryShift&) = default;
};

// The boundary moves (to or from Austria); whether the account has any class at all.
struct BoundaryShift
{
    bool hasClasses = false;
    friend bool operator==(const BoundaryShift&, const BoundaryShift&) = default;
};

using RegionChangeImpact = std::variant<NoBoundaryShift, BoundaryShift>;

// True at once unless the boundary moves while classes exist: then the teacher is asked.
inline bool needsConfirmation(const RegionChangeImpact& impact)
{
    const auto* shift = std::get_if<BoundaryShift>(&impact);
    return shift != nullptr && shift->hasClasses;
}

}  // namespace sorvantik
