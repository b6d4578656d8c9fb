#pragma once

#include "packages/core/grading/grade_override_kind.h"
#include "packages/core/grading/grade_scope.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/time/instant.h"

#include <QString>

#include <optional>

namespace sorvantik {

// A grade the teacher sets by hand in place of a computed result of one student. There is at
// most one per student, scope and kind.
struct GradeOverrideEntity
{
    QString id;
    QString studentId;
    GradeScope scope = GradeScope::year;
    GradeOverrideKind kind = GradeOverrideKind::total;
    // In the scale named by gradingSystemId.
    Decimal value;
    std::optional<QString> note;
    std::optional<QString> gradingSystemId;
    Instant updatedAt;

    friend bool operator==(const GradeOverrideEntity&, const GradeOverrideEntity&) = default;
};

}  // namespace sorvantik
