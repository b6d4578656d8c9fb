/*
 * Wraps each write of TimetableService in an action and hands it to run, which the base class
 * Commands provides and which yields the WriteOutcome. Nothing is decided about lessons here:
 * arguments pass through unchanged. An action calls the service only when it is invoked, so a
 * write that run does not start never reaches the service.
 */
#include "packages/timetable/timetable_commands.h"

namespace sorvantik {

// Each action holds the service and its arguments: the command object may go before the write ends.

QCoro::Task<WriteOutcome<>> TimetableCommands::addSchedule(QString classId, int weekday, int period, int duration,
                                                           CalendarDay start, ScheduleRecurrence recurrence)
{
    auto add = [service = m_service, classId = std::move(classId), weekday, period, duration, start,
                recurrence = std::move(recurrence)]() {
        // The lambda is not mutable, so its captures are const and the service gets copies. The
        // captured values stay intact for as long as the action lives.
        return service->addSchedule(classId, weekday, period, duration, start, recurrence);
    };
    return run(std::move(add));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::moveSeries(ScheduleEntity schedule, int weekday, int period,
                                                          int duration)
{
    auto move = [service = m_service, schedule = std::move(schedule), weekday, period, duration]() {
        // The service takes only the id and classId from this entity, so other fields that have
        // changed in storage since do not influence the move.
        return service->moveSchedule(schedule, weekday, period, duration);
    };
    return run(std::move(move));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::splitIntoSingles(ScheduleEntity schedule)
{
    auto split = [service = m_service, schedule = std::move(schedule)]() {
        return service->splitIntoSingles(schedule);
    };
    return run(std::move(split));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::mergeWithNext(ScheduleEntity schedule)
{
    auto merge = [service = m_service, schedule = std::move(schedule)]() { return service->mergeWithNext(schedule); };
    return run(std::move(merge));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::deleteWholeSeries(ScheduleEntity schedule)
{
    auto remove = [service = m_service, schedule = std::move(schedule)]() {
        return service->deleteWholeSeries(schedule);
    };
    return run(std::move(remove));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::deleteThisAndFuture(ScheduleEntity schedule, CalendarDay day)
{
    // The day travels beside the schedule because one entity can stand for lessons on many dates,
    // and its id alone would not tell where to cut.
    auto remove = [service = m_service, schedule = std::move(schedule), day]() {
        return service->deleteThisAndFuture(schedule, day);
    };
    return run(std::move(remove));
}

QCoro::Task<WriteOutcome<>> TimetableCommands::deleteSingleOccurrence(ScheduleEntity schedule, CalendarDay day)
{
    auto remove = [service = m_service, schedule = std::move(schedule), day]() {
        return service->deleteSingleOccurrence(schedule, day);
    };
    return run(std::move(remove));
}

}  // namespace sorvantik
