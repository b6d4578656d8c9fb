#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/async/stream.h"
#include "packages/timetable/schedule_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The read side of the teacher's own lessons.
class ITimetableQueries
{
public:
    virtual ~ITimetableQueries() = default;

    // The lessons of the classes of the school year label valid on some day of the week from monday.
    virtual Stream<QList<ScheduleEntity>> watchSchedulesForWeek(CalendarDay monday, QString label) = 0;
    virtual QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString classId) = 0;
    virtual Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString classId) = 0;
};

}  // namespace sorvantik
