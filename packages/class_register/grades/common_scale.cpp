#include "packages/class_register/grades/common_scale.h"

#include "packages/core/kmk_points_grading_system.h"
#include "packages/core/numeric_grading_system.h"

#include <algorithm>

namespace sorvantik {

namespace {

// The common scale spans five steps from 1 to 6.
const Decimal five(5);
const Decimal one(1);

// The linear map of a scale onto the common scale: `best` goes to 1 and `worst` to 6.
struct Ends
{
    Decimal best;
    Decimal worst;
    Decimal rangeMin;
    Decimal rangeMax;
};

// Symbols are valued 1 (the best) to n.
Ends endsOf(const GradingSystem& system)
{
    if (const auto* numeric = dynamic_cast<const NumericGradingSystem*>(&system)) {
        return {numeric->bestValue(), numeric->worstValue(), numeric->rangeMin(), numeric->rangeMax()};
    }
    const Decimal count(static_cast<long long>(system.options().size()));
    return {one, count, one, count};
}

bool isPoints(const GradingSystem& system)
{
    return dynamic_cast<const KmkPointsGradingSystem*>(&system) != nullptr;
}

}  // namespace

Decimal CommonScale::fromSystem(const GradingSystem& system, const Decimal& value)
{
    if (isPoints(system)) {
        return (Decimal(17) - value) / Decimal(3);
    }
    const Ends ends = endsOf(system);
    const Decimal span = ends.worst - ends.best;
    if (span.isZero()) {
        return one;
    }
    return (value - ends.best) / span * five + one;
}

Decimal CommonScale::toSystem(const Decimal& common, const GradingSystem& system)
{
    const Ends ends = endsOf(system);
    if (isPoints(system)) {
        return std::clamp(Decimal(17) - common * Decimal(3), ends.rangeMin, ends.rangeMax);
    }
    const Decimal span = ends.worst - ends.best;
    if (span.isZero()) {
        return ends.best;
    }
    return std::clamp(ends.best + (common - one) / five * span, ends.rangeMin, ends.rangeMax);
}

}  // namespace sorvantik
