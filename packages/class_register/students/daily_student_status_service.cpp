/*
 * Passes the reads of daily statuses on to the repository, unchanged. The service keeps no cache
 * or other state, so order, content and updates of the lists are whatever the repository delivers.
 */
#include "packages/class_register/students/daily_student_status_service.h"

#include <utility>

namespace sorvantik {

// The repository must not be null, since the methods dereference it without a check.
DailyStudentStatusService::DailyStudentStatusService(std::shared_ptr<IDailyStudentStatusRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusService::watchStatusesForStudent(QString studentId)
{
    return m_repository->watchStatusesForStudent(std::move(studentId));
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusService::watchStatusesForClass(QString classId)
{
    return m_repository->watchStatusesForClass(std::move(classId));
}

QCoro::Task<QList<DailyStudentStatusEntity>> DailyStudentStatusService::getStatusesForClass(QString classId)
{
    // Returns the repository's task directly instead of awaiting it, so this method is no
    // coroutine and adds no step of its own.
    return m_repository->getStatusesForClass(std::move(classId));
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusService::watchStatusesForClassAndDate(QString classId,
                                                                                                CalendarDay date)
{
    return m_repository->watchStatusesForClassAndDate(std::move(classId), date);
}

}  // namespace sorvantik
