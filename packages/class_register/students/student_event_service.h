/*
 * Offers markers as live streams per class or per pupil, and as a single read per class.
 */
#pragma once

#include "packages/class_register/students/i_student_event_repository.h"

#include <memory>

namespace sorvantik {

// The read side of markers, straight from the repository.
class StudentEventService : public IStudentEventQueries
{
public:
    explicit StudentEventService(std::shared_ptr<IStudentEventRepository> repository);

    Stream<QList<StudentEventEntity>> watchEventsForClass(QString classId) override;
    Stream<QList<StudentEventEntity>> watchEventsForStudent(QString studentId) override;
    QCoro::Task<QList<StudentEventEntity>> getEventsForClass(QString classId) override;

private:
    // Shared, so it lives at least as long as this service; the queries use it without a null
    // check.
    std::shared_ptr<IStudentEventRepository> m_repository;
};

}  // namespace sorvantik
