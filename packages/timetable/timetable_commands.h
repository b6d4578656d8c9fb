#pragma once

#include "packages/core/async/commands.h"
#include "packages/timetable/timetable_service.h"

#include <memory>

namespace sorvantik {

// The writes of the teacher's own lessons under one entrancy key: a second one while one runs
// answers WriteBusy. A collision ends as WriteFailure with ScheduleOverlapException, a lesson that
// is gone as WriteFailure with ScheduleUnitException.
class TimetableCommands final : public Commands
{
public:
    explicit TimetableCommands(std::shared_ptr<TimetableService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<WriteOutcome<>> addSchedule(QString classId, int weekday, int period, int duration, CalendarDay start,
                                            ScheduleRecurrence recurrence);
    QCoro::Task<WriteOutcome<>> moveSeries(ScheduleEntity schedule, int weekday, int period, int duration);
    QCoro::Task<WriteOutcome<>> splitIntoSingles(ScheduleEntity schedule);
    QCoro::Task<WriteOutcome<>> mergeWithNext(ScheduleEntity schedule);
    QCoro::Task<WriteOutcome<>> deleteWholeSeries(ScheduleEntity schedule);
    QCoro::Task<WriteOutcome<>> deleteThisAndFuture(ScheduleEntity schedule, CalendarDay day);
    QCoro::Task<WriteOutcome<>> deleteSingleOccurrence(ScheduleEntity schedule, CalendarDay day);

private:
    std::shared_ptr<TimetableService> m_service;
};

}  // namespace sorvantik
