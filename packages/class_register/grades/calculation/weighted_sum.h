#pragma once

#include "packages/core/grading/decimal.h"
#include "packages/core/grading/grading_system.h"

#include <optional>
#include <vector>

namespace sorvantik {

// A weighted mean of grades of any scales on the common scale, formed exactly. Every scale
// maps linearly onto the common scale, so the values of one scale are summed in that scale and
// converted once: the weighted sum of their common values is W * common(S / W) for their
// weighted sum S and weight W (weights are never negative). Values already on the common
// scale are kept under no scale.
class WeightedSum
{
public:
    // scale: the value's scale, or none for a common-scale value.
    void add(const GradingSystem* scale, const Decimal& value, const Decimal& weight);
    // With weight 1.
    void add(const GradingSystem* scale, const Decimal& value);

    Decimal weight() const;
    // None when the weights sum to 0 or less.
    std::optional<Decimal> commonMean() const;
    // The common mean converted into the target scale.
    std::optional<Decimal> meanInto(const GradingSystem& target) const;

private:
    struct Part
    {
        const GradingSystem* scale;
        Decimal sum;
        // Values of weight 1 are counted apart: most are daily grades.
        Decimal weights;
        long long count = 0;

        Decimal weight() const;
    };

    Part& partOf(const GradingSystem* scale);

    // One part per scale; a student's grades rarely use more than two.
    std::vector<Part> m_parts;
};

}  // namespace sorvantik
