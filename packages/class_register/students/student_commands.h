#pragma once

#include "packages/class_register/students/student_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The pupil writes. All six share the object's one entrancy key: while one runs (a seat save
// of the seating plan, say), another started elsewhere answers WriteBusy and does nothing.
class StudentCommands : public Commands
{
public:
    explicit StudentCommands(std::shared_ptr<StudentService> service);

    QCoro::Task<WriteOutcome<>> addStudents(QString classId, QList<NamePair> names);
    QCoro::Task<WriteOutcome<>> updateStudent(StudentEntity student, QString firstName, QString lastName);
    QCoro::Task<WriteOutcome<>> deleteStudent(StudentEntity student);
    QCoro::Task<WriteOutcome<>> copyStudents(QList<StudentEntity> students, QString targetClassId);
    QCoro::Task<WriteOutcome<>> moveStudents(QStringList studentIds, QString targetClassId);
    QCoro::Task<WriteOutcome<>> updateStudentPositions(SeatPositions positions);

private:
    std::shared_ptr<StudentService> m_service;
};

}  // namespace sorvantik
