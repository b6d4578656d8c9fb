#pragma once

#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The daily statuses of pupils. Class-wide lists have no fixed order.
class IDailyStudentStatusQueries
{
public:
    virtual ~IDailyStudentStatusQueries() = default;

    // Newest day first.
    virtual Stream<QList<DailyStudentStatusEntity>> watchStatusesForStudent(QString studentId) = 0;
    virtual Stream<QList<DailyStudentStatusEntity>> watchStatusesForClass(QString classId) = 0;
    virtual QCoro::Task<QList<DailyStudentStatusEntity>> getStatusesForClass(QString classId) = 0;
    virtual Stream<QList<DailyStudentStatusEntity>> watchStatusesForClassAndDate(QString classId, CalendarDay date) = 0;
};

}  // namespace sorvantik
