/*
 * Collects values in one part per scale and converts each part's mean to the common scale only
 * when a result is asked for.
 */
#include "packages/class_register/grades/calculation/weighted_sum.h"

#include "packages/class_register/grades/calculation/common_scale.h"

namespace sorvantik {

void WeightedSum::add(const GradingSystem* scale, const Decimal& value, const Decimal& weight)
{
    Part& part = partOf(scale);
    part.sum += value * weight;
    part.weights += weight;
}

void WeightedSum::add(const GradingSystem* scale, const Decimal& value)
{
    Part& part = partOf(scale);
    part.sum += value;
    ++part.count;
}

Decimal WeightedSum::weight() const
{
    Decimal total;
    for (const Part& part : m_parts) {
        total += part.weight();
    }
    return total;
}

std::optional<Decimal> WeightedSum::commonMean() const
{
    const Decimal total = weight();
    // Covers the empty sum and keeps the division below from dividing by zero.
    if (total <= Decimal(0)) {
        return std::nullopt;
    }
    Decimal sum;
    for (const Part& part : m_parts) {
        if (!part.scale) {
            sum += part.sum;
        } else if (const Decimal partWeight = part.weight(); !partWeight.isZero()) {
            // Converts the part's mean, not its sum, because the mapping has a constant offset.
            // Points 12 and 9 give 21 / 2 = 10.5, so (17 - 10.5) / 3 = 13/6, times weight 2 is
            // 13/3, the same as 5/3 + 8/3.
            sum += partWeight * CommonScale::fromSystem(*part.scale, part.sum / partWeight);
        }
    }
    return sum / total;
}

std::optional<Decimal> WeightedSum::meanInto(const GradingSystem& target) const
{
    const std::optional<Decimal> mean = commonMean();
    return mean ? std::optional(CommonScale::toSystem(*mean, target)) : std::nullopt;
}

Decimal WeightedSum::Part::weight() const
{
    return count == 0 ? weights : weights + Decimal(count);
}

WeightedSum::Part& WeightedSum::partOf(const GradingSystem* scale)
{
    // Scales are matched by address; equal systems in separate objects get separate parts, which
    // leaves the mean unchanged.
    for (Part& part : m_parts) {
        if (part.scale == scale) {
            return part;
        }
    }
    // The reference is valid only until another part is added, since the vector may then move its
    // elements.
    return m_parts.emplace_back(Part{scale, Decimal(), Decimal(), 0});
}

}  // namespace sorvantik
