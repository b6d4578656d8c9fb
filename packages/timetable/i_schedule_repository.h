#pragma once

#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"
#include "packages/timetable/schedule_changes.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The teacher's own lessons as stored. A row that cannot be read fails the whole read.
class IScheduleRepository
{
public:
    virtual ~IScheduleRepository() = default;

    // The lessons of the classes of the school year label whose validity overlaps span.
    virtual Stream<QList<ScheduleEntity>> watchSchedulesForDateRange(DaySpan span, QString label) = 0;
    virtual QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString classId) = 0;
    virtual Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString classId) = 0;
    // In one transaction: reads the class's rows, lets decide check them (it may throw, which rolls
    // back) and applies its changes. New rows belong to classId.
    virtual QCoro::Task<void> changeClassSchedules(QString classId, ScheduleDecision decide) = 0;
};

}  // namespace sorvantik
