#pragma once

#include "packages/core/grading/decimal.h"
#include "packages/core/grading/grading_system.h"

#include <optional>

namespace sorvantik {

// The value a grade dialog starts with: none for none; the value itself when the scale can show
// it (an option within 0.01, or inside a continuous scale's bounds); otherwise the scale's preset
// default, else its best value (1 for symbols). A grade stored in an older scale thus starts on a
// valid choice.
std::optional<Decimal> initialGradeSelection(const std::optional<Decimal>& value, const GradingSystem& system);

}  // namespace sorvantik
