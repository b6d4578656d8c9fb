#pragma once

#include "app/features/students/data/student_mapper.h"
#include "packages/class_register/students/i_student_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Pupils over `students`. The list reads skip rows they cannot read (logged and counted; such a
// row heals at its next write) and sort by last name, then first name, case ignored.
class StudentRepositoryImpl final : public IStudentRepository
{
public:
    StudentRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<StudentEntity>> watchStudentsForClass(QString classId) override;
    QCoro::Task<QList<StudentEntity>> getStudentsForClass(QString classId) override;
    Stream<QStringList> watchUnreadableStudentIds(QString classId) override;

    QCoro::Task<> addStudents(QString classId, QList<NamePair> names) override;
    QCoro::Task<> updateStudent(StudentEntity student, QString firstName, QString lastName) override;
    QCoro::Task<> deleteStudent(StudentEntity student) override;
    QCoro::Task<> copyStudents(QList<StudentEntity> students, QString targetClassId) override;
    QCoro::Task<> moveStudents(QStringList studentIds, QString targetClassId) override;
    QCoro::Task<> updateStudentPositions(SeatPositions positions) override;

    // The mapper's cache, for tests and diagnostics.
    const StudentMapper& mapper() const { return *m_mapper; }

private:
    // New rows without seat under new ids, all with one instant, in one all-or-nothing trip.
    static QCoro::Task<> insertNew(std::shared_ptr<AppDatabase> database, std::shared_ptr<StudentMapper> mapper,
                                   QString classId, QList<NamePair> names);
    static QList<StudentEntity> sortedEntities(StudentMapper& mapper, const QList<db::Student>& rows);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<StudentMapper> m_mapper;
};

}  // namespace sorvantik
