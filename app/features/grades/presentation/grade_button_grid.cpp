/*
 * Works out from the width on offer how many buttons fit in a row and how large they are.
 */
#include "app/features/grades/presentation/grade_button_grid.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

GradeButtonGrid GradeButtonGrid::of(int optionCount, std::optional<double> availableWidth, double textScale)
{
    constexpr double gap = 8;
    const int count = std::max(optionCount, 1);
    const double width = availableWidth && std::isfinite(*availableWidth) ? *availableWidth : count * 55.0;
    // Width 300 with 10 options: floor(308 / 52) = 5 per row, each (300 - 32) / 5 = 53.6 wide.
    const int perRow = std::min(std::clamp(int(std::floor((width + gap) / 52.0)), 1, 8), count);
    GradeButtonGrid grid;
    grid.perRow = perRow;
    grid.buttonWidth = std::min((width - (perRow - 1) * gap) / perRow, 55.0);
    grid.buttonHeight = std::max(16 + 24 * textScale, 48.0);
    return grid;
}

}  // namespace sorvantik
