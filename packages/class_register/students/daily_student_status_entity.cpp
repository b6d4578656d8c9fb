/*
 * Hashes a daily status over the same fields that its equality compares.
 */
#include "packages/class_register/students/daily_student_status_entity.h"

#include <QHashFunctions>

namespace sorvantik {

size_t qHash(const DailyStudentStatusEntity& status, size_t seed)
{
    // Missing minutes hash as -1; operator== still tells them from a stored -1.
    return qHashMulti(seed, status.id, status.studentId, status.date.epochDays(),
                      status.absenceType ? status.absenceType->id() : QString(), status.lateMinutes.value_or(-1.0),
                      status.updatedAt.epochMicros());
}

}  // namespace sorvantik
