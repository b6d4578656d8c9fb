#pragma once

#include "packages/class_register/grades/grade_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The single grade of an assessment or of a day. The store holds at most one per student and
// assessment or day, so two found are a StateError.
class GradeLookup
{
public:
    GradeLookup() = delete;

    static std::optional<GradeEntity> forAssessment(const QList<GradeEntity>& grades, const QString& assessmentId);
    static std::optional<GradeEntity> dailyOn(const QList<GradeEntity>& grades, CalendarDay day);
    // For a list that already holds one day.
    static std::optional<GradeEntity> daily(const QList<GradeEntity>& grades);
};

}  // namespace sorvantik
