#pragma once

#include <QString>

#include <variant>

namespace sorvantik {

// The day's grid ends after period.
struct DayEnds
{
    int period = 0;

    friend bool operator==(const DayEnds&, const DayEnds&) = default;
};

// period is the first period of the requested span that collides with another lesson of the class.
struct CollidesWith
{
    int period = 0;

    friend bool operator==(const CollidesWith&, const CollidesWith&) = default;
};

// Why a lesson cannot last one period longer.
using SpanBlock = std::variant<DayEnds, CollidesWith>;

int periodOf(const SpanBlock& block) noexcept;
// "DayEnds(nach 8.)", "CollidesWith(4.)"
QString toString(const SpanBlock& block);
// The kind's name with the period.
size_t qHash(const SpanBlock& block, size_t seed = 0) noexcept;

}  // namespace sorvantik
