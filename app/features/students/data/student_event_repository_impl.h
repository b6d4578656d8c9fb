#pragma once

#include "app/features/students/data/student_event_mapper.h"
#include "packages/class_register/students/i_student_event_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Markers over `student_events`, read only. Strict: one row that does not decode fails the read.
// Class-wide lists go through the pupil's current class and carry no order.
class StudentEventRepositoryImpl final : public IStudentEventRepository
{
public:
    explicit StudentEventRepositoryImpl(std::shared_ptr<AppDatabase> database);

    // An equal list is not delivered twice.
    Stream<QList<StudentEventEntity>> watchEventsForClass(QString classId) override;
    Stream<QList<StudentEventEntity>> watchEventsForStudent(QString studentId) override;
    QCoro::Task<QList<StudentEventEntity>> getEventsForClass(QString classId) override;

    const StudentEventMapper& mapper() const { return *m_mapper; }

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<StudentEventMapper> m_mapper;
};

}  // namespace sorvantik
