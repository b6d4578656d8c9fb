/*
 * Derives a resized set of column widths from an existing one and leaves the source unchanged.
 */
#include "app/features/grades/presentation/matrix/matrix_column_widths.h"

#include <cmath>

namespace sorvantik {

MatrixColumnWidths MatrixColumnWidths::scaled(double factor) const
{
    // Rounding down keeps each column at or below its exact share: 85 at factor 0.9 is 76.5 and
    // becomes 76, so the scaled columns together never outgrow the scaled total.
    const auto scale = [factor](double width) { return std::floor(width * factor); };
    MatrixColumnWidths result;
    result.nameWidth = scale(nameWidth);
    result.averageWidth = scale(averageWidth);
    result.dayWidth = scale(dayWidth);
    result.participationWidth = scale(participationWidth);
    result.addWidth = scale(addWidth);
    for (auto it = assessmentWidths.cbegin(); it != assessmentWidths.cend(); ++it) {
        result.assessmentWidths.insert(it.key(), scale(it.value()));
    }
    for (auto it = checklistWidths.cbegin(); it != checklistWidths.cend(); ++it) {
        result.checklistWidths.insert(it.key(), scale(it.value()));
    }
    return result;
}

}  // namespace sorvantik
