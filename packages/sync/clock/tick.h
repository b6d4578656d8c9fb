#pragma once

#include <QString>

#include <compare>
#include <cstdint>

namespace sorvantik {

// A capture stamp of the hybrid logical clock: wall microseconds since 1970-01-01 UTC and a counter
// within the same wall time (0 to 9999). Ordered by wall time, then counter.
struct Tick
{
    int64_t wallUs = 0;
    int64_t counter = 0;

    int compareTo(const Tick& other) const { return *this < other ? -1 : (*this == other ? 0 : 1); }
    bool isAfter(const Tick& other) const { return *this > other; }
    // a when a is after b, else b: on a tie the second wins.
    static Tick newer(const Tick& a, const Tick& b) { return a.isAfter(b) ? a : b; }

    // "Tick(5, 3)"
    QString toString() const
    {
        return QStringLiteral("Tick(") + QString::number(wallUs) + QStringLiteral(", ") + QString::number(counter)
               + QLatin1Char(')');
    }

    friend auto operator<=>(const Tick&, const Tick&) = default;
};

}  // namespace sorvantik
