#pragma once

#include "packages/core/grading/numeric_grading_system.h"

namespace sorvantik {

// The 0 to 15 points scale of the upper school; the grade calculation converts into and out
// of it by its own rules, so it has a type of its own.
class KmkPointsGradingSystem final : public NumericGradingSystem
{
public:
    using NumericGradingSystem::NumericGradingSystem;
};

}  // namespace sorvantik
