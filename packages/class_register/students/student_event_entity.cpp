/*
 * Hashes a marker over the same five fields its equality compares, so equal markers hash alike.
 */
#include "packages/class_register/students/student_event_entity.h"

#include <QHashFunctions>

namespace sorvantik {

size_t qHash(const StudentEventEntity& event, size_t seed)
{
    return qHashMulti(seed, event.id, event.studentId, event.date.epochDays(), event.eventType.id,
                      event.updatedAt.epochMicros());
}

}  // namespace sorvantik
