#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/timetable/schedule_changes.h"

#include <QList>
#include <QString>

namespace sorvantik {

// The series operations of the timetable as pure decisions over a class's stored rows. Each reads
// the lesson from the stored rows, never from what a screen showed: a lesson that is gone (for a
// partial delete: no longer occurring on that day) throws ScheduleUnitException "Die Stunde gibt
// es nicht mehr.", a collision ScheduleOverlapException.
class ScheduleSeriesPlan
{
public:
    static ScheduleChanges add(const QList<ScheduleEntity>& stored, const ScheduleEntity& lesson);
    // A single lesson moves to the weekday of its own week; a series keeps its validity.
    static ScheduleChanges move(const QList<ScheduleEntity>& stored, const QString& id, int weekday, int period,
                                int duration);
    static ScheduleChanges splitIntoSingles(const QList<ScheduleEntity>& stored, const QString& id);
    static ScheduleChanges mergeWithNext(const QList<ScheduleEntity>& stored, const QString& id);
    // A series that is already gone changes nothing.
    static ScheduleChanges deleteWholeSeries(const QList<ScheduleEntity>& stored, const QString& id);
    static ScheduleChanges deleteThisAndFuture(const QList<ScheduleEntity>& stored, const QString& id, CalendarDay day);
    static ScheduleChanges deleteSingleOccurrence(const QList<ScheduleEntity>& stored, const QString& id,
                                                  CalendarDay day);
};

}  // namespace sorvantik
