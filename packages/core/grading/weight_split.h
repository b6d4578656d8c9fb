#pragma once

#include <QHashFunctions>

#include <compare>
#include <functional>

namespace sorvantik {

// The share in percent (0 to 100) of the first of two weighted parts: oral against written,
// first half-year against second.
class WeightSplit
{
public:
    // Throws ArgumentError outside 0 to 100.
    explicit WeightSplit(int percent);
    static WeightSplit clamped(int percent);

    int percent() const noexcept { return m_percent; }

    friend auto operator<=>(const WeightSplit&, const WeightSplit&) = default;

private:
    int m_percent;
};

inline size_t qHash(WeightSplit split, size_t seed = 0) noexcept
{
    return ::qHash(split.percent(), seed);
}

}  // namespace sorvantik

template<>
struct std::hash<sorvantik::WeightSplit>
{
    size_t operator()(sorvantik::WeightSplit split) const noexcept { return std::hash<int>{}(split.percent()); }
};
