#pragma once

#include "packages/class_register/grades/calculation/scaled_value.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/grading/grade_override_kind.h"

#include <optional>
#include <set>

namespace sorvantik {

// Kinds in their natural order: oral, participation, total.
using GradeOverrideKinds = std::set<GradeOverrideKind>;

// The results of the school year or of one semester. total, oral, written and
// participationInExamScale are in the class's exam scale; participation is the mean of the
// daily grades in the participation scale. Each is absent when nothing feeds it.
struct GradeResult
{
    std::optional<Decimal> total;
    std::optional<Decimal> oral;
    std::optional<Decimal> written;
    std::optional<ScaledValue> participation;
    // From the daily grades, or the participation override.
    std::optional<Decimal> participationInExamScale;
    // The kinds whose value comes from an override; for the year also those overridden in
    // either semester.
    GradeOverrideKinds overriddenKinds;

    friend bool operator==(const GradeResult&, const GradeResult&) = default;
};

// A semester's results have the year's shape.
using SemesterGradeResult = GradeResult;

}  // namespace sorvantik
