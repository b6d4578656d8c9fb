#pragma once

#include "packages/class_register/students/student_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

// The pupils of a class, sorted by last name, then first name.
class IStudentQueries
{
public:
    virtual ~IStudentQueries() = default;

    // A new list on every change of the pupils.
    virtual Stream<QList<StudentEntity>> watchStudentsForClass(QString classId) = 0;
    virtual QCoro::Task<QList<StudentEntity>> getStudentsForClass(QString classId) = 0;
    // The ids of the class's pupil rows that cannot be read (a damaged cipher, say, pulled from
    // another device), which the lists above leave out; a new list on every change of the pupils.
    virtual Stream<QStringList> watchUnreadableStudentIds(QString classId) = 0;
};

}  // namespace sorvantik
