/*
 * Gives tests a builder for pupil entities and fakes of the pupil, event and daily status
 * repositories. The pupil fake announces each write by name through write() and, after that await
 * returns, keeps the arguments in a public field for the test to read. Nothing written comes back
 * through its reads, which yield empty lists or default-made streams, as do those of the two other
 * fakes.
 */
#pragma once

#include "packages/class_register/students/i_daily_student_status_repository.h"
#include "packages/class_register/students/i_student_event_repository.h"
#include "packages/class_register/students/i_student_repository.h"
#include "packages/class_register/tests/grade_fakes.h"

#include <QStringList>

#include <optional>

namespace sorvantik::test {

// Only the id is needed; student("s1") gives Anna Berg in class "c1". The class is fixed, and the
// last two members are left value-initialised.
inline StudentEntity student(QString id, QString firstName = QStringLiteral("Anna"),
                             QString lastName = QStringLiteral("Berg"))
{
    return StudentEntity{std::move(id), QStringLiteral("c1"), std::move(firstName), std::move(lastName), {}, {}};
}

// Records every pupil write (see RecordingWrites).
class FakeStudentRepository : public IStudentRepository, public gradetest::RecordingWrites
{
public:
    // Stays empty until a write has completed, so a test can tell "not called" from "called with
    // an empty list". A second call replaces the first.
    std::optional<std::pair<QString, QList<NamePair>>> added;
    std::optional<std::pair<QString, QString>> renamed;
    // Grows with every completed deletion, unlike the optional fields, which hold only the latest
    // write.
    QStringList deleted;
    std::optional<std::pair<QStringList, QString>> copied;  // source ids, target class
    std::optional<std::pair<QStringList, QString>> moved;
    std::optional<SeatPositions> seats;

    Stream<QList<StudentEntity>> watchStudentsForClass(QString) override { return {}; }
    QCoro::Task<QList<StudentEntity>> getStudentsForClass(QString) override { co_return QList<StudentEntity>{}; }
    Stream<QStringList> watchUnreadableStudentIds(QString) override { return {}; }

    // The parameters are taken by value because they are read after the co_await; a reference
    // could dangle once the caller has moved on.
    QCoro::Task<> addStudents(QString classId, QList<NamePair> names) override
    {
        // Comes before the assignment, so if write() throws, the recorded arguments keep their
        // earlier state. The other writes follow the same order.
        co_await write(QStringLiteral("addStudents"));
        added = {classId, names};
    }
    // The entity is not recorded: a test sees the new names but not whose they are.
    QCoro::Task<> updateStudent(StudentEntity, QString firstName, QString lastName) override
    {
        co_await write(QStringLiteral("updateStudent"));
        renamed = {firstName, lastName};
    }
    QCoro::Task<> deleteStudent(StudentEntity student) override
    {
        co_await write(QStringLiteral("deleteStudent"));
        deleted.append(student.id);
    }
    QCoro::Task<> copyStudents(QList<StudentEntity> students, QString targetClassId) override
    {
        co_await write(QStringLiteral("copyStudents"));
        // Reduces the entities to their ids, in the given order, so that copied has the same shape
        // as moved, whose write receives ids from the start.
        QStringList ids;
        for (const auto& s : students) {
            ids.append(s.id);
        }
        copied = {ids, targetClassId};
    }
    QCoro::Task<> moveStudents(QStringList studentIds, QString targetClassId) override
    {
        co_await write(QStringLiteral("moveStudents"));
        moved = {studentIds, targetClassId};
    }
    QCoro::Task<> updateStudentPositions(SeatPositions positions) override
    {
        co_await write(QStringLiteral("updateStudentPositions"));
        seats = positions;
    }
};

// Marker and status repositories with nothing stored, for tests that only need them present.
class NoStudentEvents final : public IStudentEventRepository
{
public:
    Stream<QList<StudentEventEntity>> watchEventsForClass(QString) override { return {}; }
    Stream<QList<StudentEventEntity>> watchEventsForStudent(QString) override { return {}; }
    QCoro::Task<QList<StudentEventEntity>> getEventsForClass(QString) override { co_return {}; }
};

class NoDailyStatuses final : public IDailyStudentStatusRepository
{
public:
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForStudent(QString) override { return {}; }
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClass(QString) override { return {}; }
    QCoro::Task<QList<DailyStudentStatusEntity>> getStatusesForClass(QString) override { co_return {}; }
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClassAndDate(QString, CalendarDay) override { return {}; }
};

}  // namespace sorvantik::test
