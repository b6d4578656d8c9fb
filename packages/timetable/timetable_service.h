/*
 * Offers the teacher's lessons as streams and one-time reads, and changes them through tasks.
 * Reads come from the ITimetableQueries interface, while the writes exist only on this class, so a
 * holder of the interface cannot change anything. Writes on an existing lesson take the entity as
 * the caller last saw it.
 */
#pragma once

#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/timetable/i_schedule_repository.h"
#include "packages/timetable/i_timetable_queries.h"
#include "packages/timetable/lesson_recurrence.h"

#include <memory>

namespace sorvantik {

// The teacher's own lessons: the reads, and the series operations, each one transaction that
// decides from the rows as stored then.
class TimetableService final : public ITimetableQueries
{
public:
    TimetableService(std::shared_ptr<IScheduleRepository> schedules, std::shared_ptr<IClassInventory> classes,
                     std::shared_ptr<ISchoolYearBoundsQueries> bounds);

    Stream<QList<ScheduleEntity>> watchSchedulesForWeek(CalendarDay monday, QString label) override;
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString classId) override;
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString classId) override;

    // The recurrence resolves from start in the class's school year.
    QCoro::Task<void> addSchedule(QString classId, int weekday, int period, int duration, CalendarDay start,
                                  ScheduleRecurrence recurrence);
    // Of schedule only id and classId are used, here and in the operations below; weekday, period
    // and duration are the new values.
    QCoro::Task<void> moveSchedule(ScheduleEntity schedule, int weekday, int period, int duration);
    QCoro::Task<void> splitIntoSingles(ScheduleEntity schedule);
    QCoro::Task<void> mergeWithNext(ScheduleEntity schedule);
    QCoro::Task<void> deleteWholeSeries(ScheduleEntity schedule);
    // Unlike deleteWholeSeries, it hands the day to the plan together with the id.
    QCoro::Task<void> deleteThisAndFuture(ScheduleEntity schedule, CalendarDay day);
    QCoro::Task<void> deleteSingleOccurrence(ScheduleEntity schedule, CalendarDay day);

private:
    std::shared_ptr<IScheduleRepository> m_schedules;
    // Used by addSchedule alone, to find the school year a class belongs to.
    std::shared_ptr<IClassInventory> m_classes;
    // Also used by addSchedule alone, for the configuration of that year.
    std::shared_ptr<ISchoolYearBoundsQueries> m_bounds;
};

}  // namespace sorvantik
