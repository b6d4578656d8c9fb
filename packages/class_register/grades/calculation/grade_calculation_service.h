#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/grading/grading_config.h"

#include <QList>

#include <optional>

namespace sorvantik {

struct SchoolYearConfig;

// The semester and year results of one student from the recorded grades. Every value is
// averaged on one common scale (1 best, 6 worst) and converted back into the class's scales,
// clamped to the target's range and never rounded; all arithmetic is exact. Pure: reads no
// clock, stores nothing.
class GradeCalculationService
{
public:
    GradeCalculationService() = delete;

    // A common-scale value and its weight.
    struct WeightedValue
    {
        Decimal value;
        Decimal weight;
    };

    // grades: one student's daily and assessment grades (possibly of one semester only);
    // assessments: the class's; overrides: that student's.
    static GradeResult calculateGrades(const QList<GradeEntity>& grades, const QList<AssessmentEntity>& assessments,
                                       const GradingConfig& config, const GradeOverrides& overrides,
                                       const SchoolYearConfig& yearConfig);
    // The mean of the daily grades in the participation scale; none without a valued daily grade.
    static std::optional<Decimal> calculateParticipationAverage(const QList<GradeEntity>& grades,
                                                                const GradingConfig& config);
    // The weighted mean converted into the target scale; none when the weights sum to 0 or less.
    static std::optional<Decimal> weightedMeanInto(const QList<WeightedValue>& entries, const GradingSystem& target);
};

}  // namespace sorvantik
