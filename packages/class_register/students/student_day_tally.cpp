/*
 * Puts each day into at most one absence counter and, on days the pupil was there, adds its
 * missing homework and material.
 */
#include "packages/class_register/students/student_day_tally.h"

#include "packages/class_register/students/absence_registry.h"

namespace sorvantik {

void StudentDayTally::add(const StudentDayReadModel& day)
{
    if (day.absenceType == AbsenceRegistry::unexcused()) {
        ++unexcused;
    } else if (day.absenceType == AbsenceRegistry::excused()) {
        ++excused;
    } else if (day.absenceType == AbsenceRegistry::late()) {
        ++late;
        // A late day without recorded minutes still counts as late but adds 0 minutes.
        lateMinutes += day.lateMinutes.value_or(0);
    }
    if (!day.isAbsent()) {
        homeworkMissing += day.hasHomeworkRaw() ? 1 : 0;
        materialMissing += day.hasMaterialRaw() ? 1 : 0;
    }
}

}  // namespace sorvantik
