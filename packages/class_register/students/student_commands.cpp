/*
 * Wraps each pupil write of the service in an action and hands it to run(), which returns the
 * outcome. The methods are plain functions and not coroutines: the arguments have moved into the
 * action before the task reaches the caller. What a write does is left to the service; nothing is
 * checked or changed here.
 */
#include "packages/class_register/students/student_commands.h"

#include <utility>

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

StudentCommands::StudentCommands(std::shared_ptr<StudentService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<WriteOutcome<>> StudentCommands::addStudents(QString classId, QList<NamePair> names)
{
    return run([service = m_service, classId = std::move(classId), names = std::move(names)] {
        // The lambda is not mutable, so its captures are const and are passed on without being
        // moved from; the action keeps its own values after the call.
        return service->addStudents(classId, names);
    });
}

// The record travels with the new names unmodified, so the service can still compare the old names
// with them.
QCoro::Task<WriteOutcome<>> StudentCommands::updateStudent(StudentEntity student, QString firstName, QString lastName)
{
    return run([service = m_service, student = std::move(student), firstName = std::move(firstName),
                lastName = std::move(lastName)] { return service->updateStudent(student, firstName, lastName); });
}

QCoro::Task<WriteOutcome<>> StudentCommands::deleteStudent(StudentEntity student)
{
    return run([service = m_service, student = std::move(student)] { return service->deleteStudent(student); });
}

QCoro::Task<WriteOutcome<>> StudentCommands::copyStudents(QList<StudentEntity> students, QString targetClassId)
{
    return run([service = m_service, students = std::move(students), targetClassId = std::move(targetClassId)] {
        return service->copyStudents(students, targetClassId);
    });
}

// Takes ids where copyStudents() takes whole records, so the action carries no names or seats of
// the pupils it moves.
QCoro::Task<WriteOutcome<>> StudentCommands::moveStudents(QStringList studentIds, QString targetClassId)
{
    return run([service = m_service, studentIds = std::move(studentIds), targetClassId = std::move(targetClassId)] {
        return service->moveStudents(studentIds, targetClassId);
    });
}

QCoro::Task<WriteOutcome<>> StudentCommands::updateStudentPositions(SeatPositions positions)
{
    // The whole map goes into one action, so a seat save with many pupils is one run and not one
    // per pupil.
    return run(
        [service = m_service, positions = std::move(positions)] { return service->updateStudentPositions(positions); });
}

}  // namespace sorvantik
