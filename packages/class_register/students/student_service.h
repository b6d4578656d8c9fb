/*
 * Joins the read interface for pupils with the writes on them in one class over a single
 * repository. Code that only reads can depend on IStudentQueries; the writes are reachable through
 * this class alone, as they override nothing.
 */
#pragma once

#include "packages/class_register/students/i_student_repository.h"

#include <memory>

namespace sorvantik {

// The pupils of a class and the pupil writes, straight to the repository.
class StudentService : public IStudentQueries
{
public:
    explicit StudentService(std::shared_ptr<IStudentRepository> repository);

    Stream<QList<StudentEntity>> watchStudentsForClass(QString classId) override;
    QCoro::Task<QList<StudentEntity>> getStudentsForClass(QString classId) override;
    Stream<QStringList> watchUnreadableStudentIds(QString classId) override;

    QCoro::Task<> addStudents(QString classId, QList<NamePair> names);
    QCoro::Task<> updateStudent(StudentEntity student, QString firstName, QString lastName);
    QCoro::Task<> deleteStudent(StudentEntity student);
    QCoro::Task<> copyStudents(QList<StudentEntity> students, QString targetClassId);
    QCoro::Task<> moveStudents(QStringList studentIds, QString targetClassId);
    QCoro::Task<> updateStudentPositions(SeatPositions positions);

private:
    // Shared ownership keeps the repository alive while the service exists; it must not be null,
    // as it is used unchecked.
    std::shared_ptr<IStudentRepository> m_repository;
};

}  // namespace sorvantik
