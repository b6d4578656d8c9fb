/*
 * Passes reads on to the schedule repository and turns each write into a decision function for
 * changeClassSchedules. A decision gets the stored rows as a list and leaves the actual planning
 * to ScheduleSeriesPlan. The functions that change an existing lesson identify it by id within its
 * class; adding one first has to look up the class's school year and resolve the recurrence.
 */
#include "packages/timetable/timetable_service.h"

#include "packages/timetable/schedule_series_plan.h"

namespace sorvantik {

TimetableService::TimetableService(std::shared_ptr<IScheduleRepository> schedules,
                                   std::shared_ptr<IClassInventory> classes,
                                   std::shared_ptr<ISchoolYearBoundsQueries> bounds)
    : m_schedules(std::move(schedules))
    , m_classes(std::move(classes))
    , m_bounds(std::move(bounds))
{
}

Stream<QList<ScheduleEntity>> TimetableService::watchSchedulesForWeek(CalendarDay monday, QString label)
{
    // The span ends six days after monday, so the 3rd leads to the 9th. The weekday of the
    // argument is not checked here.
    return m_schedules->watchSchedulesForDateRange(DaySpan(monday, monday.addDays(6)), std::move(label));
}

QCoro::Task<QList<ScheduleEntity>> TimetableService::getSchedulesForClass(QString classId)
{
    return m_schedules->getSchedulesForClass(std::move(classId));
}

Stream<QList<ScheduleEntity>> TimetableService::watchAllSchedulesForClass(QString classId)
{
    return m_schedules->watchAllSchedulesForClass(std::move(classId));
}

QCoro::Task<void> TimetableService::addSchedule(QString classId, int weekday, int period, int duration,
                                                CalendarDay start, ScheduleRecurrence recurrence)
{
    // Local copies keep both objects alive and reachable even if this service is destroyed while
    // the coroutine is suspended. m_classes needs none, as it is read before the first suspension.
    const std::shared_ptr<IScheduleRepository> schedules = m_schedules;
    const std::shared_ptr<ISchoolYearBoundsQueries> bounds = m_bounds;
    // The label must be known first: it selects the configuration of one school year from the set.
    const QString label = co_await m_classes->schoolYearOf(classId);
    const SchoolYearConfigSet configs = co_await bounds->readConfigSet();
    // One resolution supplies the validity, the week interval and the override flag below, so the
    // three always belong together.
    const ResolvedRecurrence resolved = recurrence.resolve(start, configs.of(label));
    ScheduleEntity lesson;
    lesson.classId = classId;
    lesson.dayOfWeek = weekday;
    lesson.period = period;
    lesson.duration = duration;
    lesson.validity = resolved.validity;
    lesson.intervalWeeks = resolved.intervalWeeks;
    lesson.isManualOverride = resolved.isManualOverride;
    // Captures the finished lesson by value, since the decision is moved into the repository call.
    // All lookups are done by then, and the decision itself needs only the stored rows.
    ScheduleDecision decide = [lesson](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::add(stored, lesson);
    };
    co_await schedules->changeClassSchedules(classId, std::move(decide));
}

QCoro::Task<void> TimetableService::moveSchedule(ScheduleEntity schedule, int weekday, int period, int duration)
{
    // Captures the id instead of the entity, so the plan works on the row as stored and not on the
    // caller's older copy. This function is no coroutine: it returns the repository's task
    // directly and touches no member afterwards.
    ScheduleDecision decide = [id = schedule.id, weekday, period, duration](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::move(stored, id, weekday, period, duration);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

QCoro::Task<void> TimetableService::splitIntoSingles(ScheduleEntity schedule)
{
    ScheduleDecision decide = [id = schedule.id](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::splitIntoSingles(stored, id);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

QCoro::Task<void> TimetableService::mergeWithNext(ScheduleEntity schedule)
{
    ScheduleDecision decide = [id = schedule.id](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::mergeWithNext(stored, id);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

QCoro::Task<void> TimetableService::deleteWholeSeries(ScheduleEntity schedule)
{
    // No day is passed, in contrast to the two deletions below, which need one to pick their place
    // in the series.
    ScheduleDecision decide = [id = schedule.id](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::deleteWholeSeries(stored, id);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

QCoro::Task<void> TimetableService::deleteThisAndFuture(ScheduleEntity schedule, CalendarDay day)
{
    ScheduleDecision decide = [id = schedule.id, day](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::deleteThisAndFuture(stored, id, day);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

QCoro::Task<void> TimetableService::deleteSingleOccurrence(ScheduleEntity schedule, CalendarDay day)
{
    ScheduleDecision decide = [id = schedule.id, day](const QList<ScheduleEntity>& stored) {
        return ScheduleSeriesPlan::deleteSingleOccurrence(stored, id, day);
    };
    return m_schedules->changeClassSchedules(schedule.classId, std::move(decide));
}

}  // namespace sorvantik
