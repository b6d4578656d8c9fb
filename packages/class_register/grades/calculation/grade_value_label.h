#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/grading/grading_config.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The participation column of a result: the participation grade in the exam scale, and the
// participation symbol when the class grades participation with symbols.
struct ParticipationSummaryParts
{
    QString grade;
    std::optional<QString> symbol;

    friend bool operator==(const ParticipationSummaryParts&, const ParticipationSummaryParts&) = default;
};

// The texts every grade view shows for a grade or a result.
class GradeValueLabel
{
public:
    GradeValueLabel() = delete;

    // None for a grade without value; else the value in the grade's own scale.
    static std::optional<QString> forGrade(const GradeEntity& grade, const GradingConfig& config,
                                           DecimalSeparator separator);
    // None without a result or without a participation grade in the exam scale.
    static std::optional<ParticipationSummaryParts> participationSummaryParts(const std::optional<GradeResult>& result,
                                                                              const GradingConfig& config,
                                                                              DecimalSeparator separator);

private:
    // An option's own label when the value is one, else the scale's text with 2 decimals.
    static QString value(const GradingSystem& system, DecimalSeparator separator, const Decimal& value);
};

}  // namespace sorvantik
