/*
 * Hands each marker query to the repository and returns the repository's stream or task as it is,
 * with no caching, filtering or error handling in between; the class or pupil id is moved along
 * with the call.
 */
#include "packages/class_register/students/student_event_service.h"

#include <utility>

namespace sorvantik {

StudentEventService::StudentEventService(std::shared_ptr<IStudentEventRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<StudentEventEntity>> StudentEventService::watchEventsForClass(QString classId)
{
    return m_repository->watchEventsForClass(std::move(classId));
}

Stream<QList<StudentEventEntity>> StudentEventService::watchEventsForStudent(QString studentId)
{
    return m_repository->watchEventsForStudent(std::move(studentId));
}

QCoro::Task<QList<StudentEventEntity>> StudentEventService::getEventsForClass(QString classId)
{
    return m_repository->getEventsForClass(std::move(classId));
}

}  // namespace sorvantik
