/*
 * Finds the scale a stored value is read in: the registered system for its id if there is one,
 * else one from the class's configuration. Both lookups share one helper and differ only in the
 * fallback.
 */
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"

#include "packages/core/grading/grading_system_registry.h"

namespace sorvantik {

namespace {

// Null stands for a missing id as well as an unknown one, so callers need a single check.
GradingSystemPtr registered(const std::optional<QString>& id)
{
    return id ? GradingSystemRegistry::tryFromId(*id) : nullptr;
}

}  // namespace

GradingSystemPtr GradeScaleResolver::scaleFor(const GradeEntity& grade, const GradingConfig& config)
{
    if (GradingSystemPtr system = registered(grade.gradingSystemId)) {
        return system;
    }
    return grade.isDaily() ? config.participationSystem : config.examSystem;
}

GradingSystemPtr GradeScaleResolver::scaleForOverride(const GradeOverrideEntity& override, const GradingConfig& config)
{
    if (GradingSystemPtr system = registered(override.gradingSystemId)) {
        return system;
    }
    return config.examSystem;
}

QString GradeScaleResolver::markerFor(const std::optional<QString>& assessmentId, const QString& examSystemId,
                                      const QString& participationSystemId)
{
    // The presence of an assessment id alone decides.
    return assessmentId ? examSystemId : participationSystemId;
}

}  // namespace sorvantik
