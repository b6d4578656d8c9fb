#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/core/grading/grading_config.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The scale a stored grade or override is read in. Each one carries the id of the scale it was
// entered in; a missing or unknown id falls back to the class's current scale.
class GradeScaleResolver
{
public:
    GradeScaleResolver() = delete;

    // Fallback: the participation scale for a daily grade, the exam scale for an assessment grade.
    static GradingSystemPtr scaleFor(const GradeEntity& grade, const GradingConfig& config);
    // Fallback: the exam scale.
    static GradingSystemPtr scaleForOverride(const GradeOverrideEntity& override, const GradingConfig& config);
    // The scale id to store with a new grade.
    static QString markerFor(const std::optional<QString>& assessmentId, const QString& examSystemId,
                             const QString& participationSystemId);
};

}  // namespace sorvantik
