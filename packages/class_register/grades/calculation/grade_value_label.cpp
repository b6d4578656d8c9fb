/*
 * Produces the display texts for single grades and for the participation part of a result. A
 * single grade is read in its own scale and prefers an option's label, while the summary formats
 * values already converted by the calculation.
 */
#include "packages/class_register/grades/calculation/grade_value_label.h"

#include "packages/class_register/grades/calculation/grade_scale_resolver.h"

namespace sorvantik {

std::optional<QString> GradeValueLabel::forGrade(const GradeEntity& grade, const GradingConfig& config,
                                                 DecimalSeparator separator)
{
    if (!grade.value) {
        return std::nullopt;
    }
    return value(*GradeScaleResolver::scaleFor(grade, config), separator, *grade.value);
}

std::optional<ParticipationSummaryParts>
GradeValueLabel::participationSummaryParts(const std::optional<GradeResult>& result, const GradingConfig& config,
                                           DecimalSeparator separator)
{
    if (!result || !result->participationInExamScale) {
        return std::nullopt;
    }
    // The grade is formatted with one decimal, against two for a single grade that matches no
    // option.
    ParticipationSummaryParts parts{config.examSystem->formatValue(separator, *result->participationInExamScale, 1),
                                    std::nullopt};
    // The symbol comes from the daily mean, so a participation override changes the grade but not
    // the symbol, and without daily grades there is none.
    if (config.participationSystem->participationOnly() && result->participation) {
        parts.symbol = result->participation->label(separator);
    }
    return parts;
}

QString GradeValueLabel::value(const GradingSystem& system, DecimalSeparator separator, const Decimal& value)
{
    if (const std::optional<GradeOption> option = system.optionFor(value)) {
        return option->label;
    }
    return system.formatValue(separator, value, 2);
}

}  // namespace sorvantik
