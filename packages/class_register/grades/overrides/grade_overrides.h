#pragma once

#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/grades/calculation/grade_result.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sorvantik {

// The overrides of one student, at most one per scope and kind.
class GradeOverrides
{
public:
    // No override.
    GradeOverrides() = default;
    // When several share a scope and kind, the last one given wins.
    explicit GradeOverrides(const QList<GradeOverrideEntity>& overrides);

    // That student's overrides; semester filter 1 or 2 keeps only that semester's scope (year
    // overrides are dropped), 0 keeps every scope.
    static GradeOverrides forStudent(const QList<GradeOverrideEntity>& overrides, int semesterFilter,
                                     const QString& studentId);

    // None when there is no override for the pair.
    const GradeOverrideEntity* entry(GradeScope scope, GradeOverrideKind kind) const;
    GradeOverrideKinds kindsIn(GradeScope scope) const;
    bool isEmpty() const;

    friend bool operator==(const GradeOverrides&, const GradeOverrides&) = default;

private:
    static constexpr int kinds = 3;
    static int slot(GradeScope scope, GradeOverrideKind kind)
    {
        return static_cast<int>(scope) * kinds + static_cast<int>(kind);
    }

    std::array<std::optional<GradeOverrideEntity>, 3 * kinds> m_entries;
};

}  // namespace sorvantik
