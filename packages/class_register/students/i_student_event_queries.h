#pragma once

#include "packages/class_register/students/student_event_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The markers of pupils. Class-wide lists have no fixed order.
class IStudentEventQueries
{
public:
    virtual ~IStudentEventQueries() = default;

    virtual Stream<QList<StudentEventEntity>> watchEventsForClass(QString classId) = 0;
    // Newest day first.
    virtual Stream<QList<StudentEventEntity>> watchEventsForStudent(QString studentId) = 0;
    virtual QCoro::Task<QList<StudentEventEntity>> getEventsForClass(QString classId) = 0;
};

}  // namespace sorvantik
