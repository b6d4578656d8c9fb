#pragma once

#include "packages/class_register/students/i_student_queries.h"
#include "packages/class_register/students/name_pair.h"
#include "packages/core/field_patch.h"
#include "packages/core/xy_pos.h"

#include <QMap>
#include <QStringList>

namespace sorvantik {

// Seat changes of the seating plan by pupil id: keep, set or clear each seat.
using SeatPositions = QMap<QString, FieldPatch<XyPos>>;

// Storage of pupils: the reads of IStudentQueries and the six pupil writes. Asynchronous
// operations take their arguments by value: a coroutine may outlive the caller's temporaries.
class IStudentRepository : public IStudentQueries
{
public:
    // One new pupil per name, without seat; an empty list writes nothing.
    virtual QCoro::Task<> addStudents(QString classId, QList<NamePair> names) = 0;
    // Stores only the names that differ from the record's.
    virtual QCoro::Task<> updateStudent(StudentEntity student, QString firstName, QString lastName) = 0;
    // The pupil's grades, markers, statuses and ticks go with it.
    virtual QCoro::Task<> deleteStudent(StudentEntity student) = 0;
    // New pupils with the same names in the target class; the originals stay.
    virtual QCoro::Task<> copyStudents(QList<StudentEntity> students, QString targetClassId) = 0;
    // Pupils not yet in the target class move there and lose their seats.
    virtual QCoro::Task<> moveStudents(QStringList studentIds, QString targetClassId) = 0;
    // Unchanged seats are not written.
    virtual QCoro::Task<> updateStudentPositions(SeatPositions positions) = 0;
};

}  // namespace sorvantik
