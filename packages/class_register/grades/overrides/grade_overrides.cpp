/*
 * Sorts a flat list of overrides into a fixed array with one optional slot per scope and kind, so
 * later lookups are plain array reads. The list constructor takes every entry whatever its
 * student, while forStudent filters by student and scope first.
 */
#include "packages/class_register/grades/overrides/grade_overrides.h"

#include "packages/class_register/grades/overrides/override_target_policy.h"

#include <algorithm>

namespace sorvantik {

GradeOverrides::GradeOverrides(const QList<GradeOverrideEntity>& overrides)
{
    for (const GradeOverrideEntity& override : overrides) {
        // The slot is scope times 3 plus kind, so scope 2 with kind 1 lands in slot 7. Both enums
        // have to stay within 0 to 2, or slots would collide or leave the array.
        m_entries[slot(override.scope, override.kind)] = override;
    }
}

GradeOverrides GradeOverrides::forStudent(const QList<GradeOverrideEntity>& overrides, int semesterFilter,
                                          const QString& studentId)
{
    // Filter 0 must not go through resolve, which would answer year and drop both semesters'
    // overrides.
    const std::optional<GradeScope> onlyScope =
        semesterFilter == 0 ? std::nullopt : std::optional(OverrideTargetPolicy::resolve(semesterFilter));
    GradeOverrides result;
    for (const GradeOverrideEntity& override : overrides) {
        if (override.studentId == studentId && (!onlyScope || override.scope == *onlyScope)) {
            result.m_entries[slot(override.scope, override.kind)] = override;
        }
    }
    return result;
}

const GradeOverrideEntity* GradeOverrides::entry(GradeScope scope, GradeOverrideKind kind) const
{
    const auto& entry = m_entries[slot(scope, kind)];
    // The pointer leads into m_entries, so it must not outlive this object.
    return entry ? &*entry : nullptr;
}

GradeOverrideKinds GradeOverrides::kindsIn(GradeScope scope) const
{
    GradeOverrideKinds kindsPresent;
    for (const GradeOverrideKind kind :
         {GradeOverrideKind::oral, GradeOverrideKind::participation, GradeOverrideKind::total}) {
        if (entry(scope, kind)) {
            kindsPresent.insert(kind);
        }
    }
    return kindsPresent;
}

bool GradeOverrides::isEmpty() const
{
    return std::none_of(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry.has_value(); });
}

}  // namespace sorvantik
