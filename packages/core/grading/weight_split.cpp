/*
 * Keeps a percentage within 0 to 100: the constructor rejects anything outside, while clamped
 * first moves it to the nearer bound, so 130 becomes 100 and -5 becomes 0.
 */
#include "packages/core/grading/weight_split.h"

#include "packages/core/app_error.h"

#include <QString>

#include <algorithm>

namespace sorvantik {

WeightSplit::WeightSplit(int percent)
    : m_percent(percent)
{
    if (percent < 0 || percent > 100) {
        throw ArgumentError(QStringLiteral("Keine Gewichtung: ") + QString::number(percent)
                            + QStringLiteral(" % (erlaubt 0 bis 100)"));
    }
}

WeightSplit WeightSplit::clamped(int percent)
{
    return WeightSplit(std::clamp(percent, 0, 100));
}

}  // namespace sorvantik
