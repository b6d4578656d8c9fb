/*
 * Passes each pupil query and each pupil write on to the repository and returns its stream or task
 * unchanged. Nothing is checked, sorted or caught here, so results and failures reach the caller
 * just as the repository delivers them. Arguments come in by value and are moved on.
 */
#include "packages/class_register/students/student_service.h"

#include <utility>

namespace sorvantik {

StudentService::StudentService(std::shared_ptr<IStudentRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<StudentEntity>> StudentService::watchStudentsForClass(QString classId)
{
    return m_repository->watchStudentsForClass(std::move(classId));
}

QCoro::Task<QList<StudentEntity>> StudentService::getStudentsForClass(QString classId)
{
    return m_repository->getStudentsForClass(std::move(classId));
}

Stream<QStringList> StudentService::watchUnreadableStudentIds(QString classId)
{
    return m_repository->watchUnreadableStudentIds(std::move(classId));
}

QCoro::Task<> StudentService::addStudents(QString classId, QList<NamePair> names)
{
    return m_repository->addStudents(std::move(classId), std::move(names));
}

// The new names travel beside the record, whose own name fields still hold what the caller passed
// in.
QCoro::Task<> StudentService::updateStudent(StudentEntity student, QString firstName, QString lastName)
{
    return m_repository->updateStudent(std::move(student), std::move(firstName), std::move(lastName));
}

QCoro::Task<> StudentService::deleteStudent(StudentEntity student)
{
    return m_repository->deleteStudent(std::move(student));
}

QCoro::Task<> StudentService::copyStudents(QList<StudentEntity> students, QString targetClassId)
{
    return m_repository->copyStudents(std::move(students), std::move(targetClassId));
}

// Takes ids only, whereas copyStudents takes whole records.
QCoro::Task<> StudentService::moveStudents(QStringList studentIds, QString targetClassId)
{
    return m_repository->moveStudents(std::move(studentIds), std::move(targetClassId));
}

// One call carries all given positions, so the repository receives them together.
QCoro::Task<> StudentService::updateStudentPositions(SeatPositions positions)
{
    return m_repository->updateStudentPositions(std::move(positions));
}

}  // namespace sorvantik
