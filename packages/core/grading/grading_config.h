#pragma once

#include "packages/core/grading/grading_system.h"
#include "packages/core/grading/weight_split.h"

namespace sorvantik {

// How a class grades: one scale for assessments, one for daily participation, and the three
// weights that mix oral with written work per half-year and the two half-years into the year.
struct GradingConfig
{
    GradingSystemPtr examSystem;
    GradingSystemPtr participationSystem;
    WeightSplit semester1OralSplit;
    WeightSplit semester2OralSplit;
    WeightSplit semesterSplit;

    // Scales compare by id, so equal ids and splits are equal configurations.
    friend bool operator==(const GradingConfig& a, const GradingConfig& b);
};

size_t qHash(const GradingConfig& config, size_t seed = 0) noexcept;

}  // namespace sorvantik
