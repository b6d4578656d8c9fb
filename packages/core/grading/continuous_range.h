#pragma once

#include "packages/core/grading/decimal.h"

#include <QString>

namespace sorvantik {

// The bounds (both included) and unit of a scale that takes any value, not a list of options.
struct ContinuousRange
{
    Decimal minValue;
    Decimal maxValue;
    QString unit;

    bool contains(const Decimal& value) const { return value >= minValue && value <= maxValue; }

    friend bool operator==(const ContinuousRange&, const ContinuousRange&) = default;
};

}  // namespace sorvantik
