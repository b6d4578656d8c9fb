/*
 * Maps a stored grade to a value the dialog can offer on the given scale.
 */
#include "app/features/grades/presentation/quick_grading/initial_grade_selection.h"

#include "packages/core/grading/numeric_grading_system.h"

namespace sorvantik {

std::optional<Decimal> initialGradeSelection(const std::optional<Decimal>& value, const GradingSystem& system)
{
    if (!value) {
        return std::nullopt;
    }
    const auto* numeric = dynamic_cast<const NumericGradingSystem*>(&system);
    // A continuous scale is judged by its bounds alone: a value outside them, or a missing range,
    // goes on to the fallback without trying the options.
    if (numeric != nullptr && numeric->isContinuous()) {
        if (const std::optional<ContinuousRange> range = numeric->continuousRange(); range && range->contains(*value)) {
            return value;
        }
    } else if (system.optionFor(value)) {
        return value;
    }
    if (numeric == nullptr) {
        return Decimal(1);
    }
    return numeric->defaultValue().value_or(numeric->bestValue());
}

}  // namespace sorvantik
