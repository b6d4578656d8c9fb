/*
 * Declares a service that offers the query interface on top of a shared repository, so readers can
 * depend on the queries alone.
 */
#pragma once

#include "packages/class_register/students/i_daily_student_status_repository.h"

#include <memory>

namespace sorvantik {

// The read side of daily statuses, straight from the repository.
class DailyStudentStatusService : public IDailyStudentStatusQueries
{
public:
    explicit DailyStudentStatusService(std::shared_ptr<IDailyStudentStatusRepository> repository);

    Stream<QList<DailyStudentStatusEntity>> watchStatusesForStudent(QString studentId) override;
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClass(QString classId) override;
    QCoro::Task<QList<DailyStudentStatusEntity>> getStatusesForClass(QString classId) override;
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClassAndDate(QString classId, CalendarDay date) override;

private:
    // Shared ownership keeps the repository alive at least as long as the service, whatever its
    // other owners do.
    std::shared_ptr<IDailyStudentStatusRepository> m_repository;
};

}  // namespace sorvantik
