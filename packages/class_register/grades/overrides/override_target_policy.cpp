/*
 * Turns the number of a semester filter into the scope of an override, leaving the range check to
 * Semester.
 */
#include "packages/class_register/grades/overrides/override_target_policy.h"

#include "packages/core/school_year/semester.h"

namespace sorvantik {

GradeScope OverrideTargetPolicy::resolve(int semesterFilter)
{
    if (semesterFilter == 0) {
        return GradeScope::year;
    }
    // Numbers other than 1 and 2 throw while Semester is built, so the last branch means 2.
    return Semester(semesterFilter) == Semester(1) ? GradeScope::semester1 : GradeScope::semester2;
}

}  // namespace sorvantik
