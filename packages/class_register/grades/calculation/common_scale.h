#pragma once

#include "packages/core/grading/decimal.h"
#include "packages/core/grading/grading_system.h"

namespace sorvantik {

// The one scale on which grades of every system are compared and averaged: 1 is the best and
// 6 the worst grade of the six-step scale; values below 1 occur (15 points are 2/3).
class CommonScale
{
public:
    CommonScale() = delete;

    // A value of the system on the common scale.
    static Decimal fromSystem(const GradingSystem& system, const Decimal& value);
    // A common-scale value in the system, clamped to the system's range, not rounded.
    static Decimal toSystem(const Decimal& common, const GradingSystem& system);
};

}  // namespace sorvantik
