#include "packages/class_register/grades/calculation/common_scale.h"

#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/grading/kmk_points_grading_system.h"
#include "packages/core/grading/numeric_grading_system.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sorvantik {

namespace {

// Both conversions of a scale are linear, so each is a factor and an offset; the way back is
// clamped to the scale's range. Points: common = (17 - v) / 3 and back 17 - 3a. Every other
// scale sends its best value to 1 and its worst to 6 (symbols are valued 1, the best, to n);
// a scale whose best and worst coincide sends everything to 1 and back to its best value.
struct Linear
{
    Decimal factor;
    Decimal offset;

    Decimal operator()(const Decimal& x) const { return x * factor + offset; }
};

struct ScaleMaps
{
    Linear toCommon;
    Linear fromCommon;
    Decimal min;
    Decimal max;
};

ScaleMaps mapsOf(const GradingSystem& system)
{
    if (dynamic_cast<const KmkPointsGradingSystem*>(&system)) {
        const auto& points = static_cast<const KmkPointsGradingSystem&>(system);
        return {{Decimal(-1) / Decimal(3), Decimal(17) / Decimal(3)},
                {Decimal(-3), Decimal(17)},
                points.rangeMin(),
                points.rangeMax()};
    }
    Decimal best(1);
    Decimal worst(static_cast<long long>(system.options().size()));
    Decimal min = best;
    Decimal max = worst;
    if (const auto* numeric = dynamic_cast<const NumericGradingSystem*>(&system)) {
        best = numeric->bestValue();
        worst = numeric->worstValue();
        min = numeric->rangeMin();
        max = numeric->rangeMax();
    }
    const Decimal span = worst - best;
    if (span.isZero()) {
        return {{Decimal(0), Decimal(1)}, {Decimal(0), best}, best, best};
    }
    const Decimal steps(5);
    const Decimal toFactor = steps / span;
    const Decimal fromFactor = span / steps;
    return {{toFactor, Decimal(1) - best * toFactor}, {fromFactor, best - fromFactor}, min, max};
}

// The built-in scales live as long as the program, so their maps are made once.
const ScaleMaps* builtInMaps(const GradingSystem& system)
{
    static const std::vector<std::pair<const GradingSystem*, ScaleMaps>> maps = [] {
        std::vector<std::pair<const GradingSystem*, ScaleMaps>> all;
        for (const GradingSystemPtr& builtIn : GradingSystemRegistry::allSystems()) {
            all.emplace_back(builtIn.get(), mapsOf(*builtIn));
        }
        return all;
    }();
    for (const auto& [builtIn, scaleMaps] : maps) {
        if (builtIn == &system) {
            return &scaleMaps;
        }
    }
    return nullptr;
}

template<typename Use>
Decimal withMaps(const GradingSystem& system, Use use)
{
    if (const ScaleMaps* maps = builtInMaps(system)) {
        return use(*maps);
    }
    return use(mapsOf(system));
}

}  // namespace

Decimal CommonScale::fromSystem(const GradingSystem& system, const Decimal& value)
{
    return withMaps(system, [&](const ScaleMaps& maps) { return maps.toCommon(value); });
}

Decimal CommonScale::toSystem(const Decimal& common, const GradingSystem& system)
{
    return withMaps(system,
                    [&](const ScaleMaps& maps) { return std::clamp(maps.fromCommon(common), maps.min, maps.max); });
}

}  // namespace sorvantik
