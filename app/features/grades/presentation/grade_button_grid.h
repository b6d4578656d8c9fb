#pragma once

#include <optional>

namespace sorvantik {

// How the grade buttons of a scale with options are laid out: rows of `perRow`, 8 apart both
// ways, each button as wide as the row allows up to 55 and at least 48 high.
struct GradeButtonGrid
{
    int perRow = 1;
    double buttonWidth = 0;
    double buttonHeight = 0;

    // `availableWidth` none (unbounded) or not a number: 55 per option.
    static GradeButtonGrid of(int optionCount, std::optional<double> availableWidth, double textScale = 1.0);
};

}  // namespace sorvantik
