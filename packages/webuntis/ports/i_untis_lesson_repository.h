#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/school_year/school_year_scope.h"
#include "packages/core/async/stream.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace sorvantik {

// The imported lessons. Reads are strict: a stored field that does not decrypt fails the read.
class IUntisLessonRepository
{
public:
    virtual ~IUntisLessonRepository() = default;

    // Deletes and whole-row upserts in one transaction.
    virtual QCoro::Task<void> syncLessonsTransact(QList<UntisLessonEntity> upserts, QStringList deleteIds) = 0;
    // One entity per lesson and linked class.
    virtual QCoro::Task<QList<UntisLessonEntity>> getLessonsInRange(DaySpan span) = 0;
    // The span cut to the school year; lessons linked only to classes of another year are left out.
    virtual Stream<QList<UntisLessonEntity>> watchLessonsInRange(DaySpan span, SchoolYearScope scope) = 0;
    // The lessons linked to the class dated within span, cancelled ones included, by date.
    virtual Stream<QList<UntisLessonEntity>> watchLessonsOfClass(QString classId, DaySpan span) = 0;
    // The days, ascending, on which the class has a lesson that is not cancelled.
    virtual Stream<QList<CalendarDay>> watchDistinctLessonDatesForClass(QString classId, DaySpan span) = 0;
    // Regular lessons with both WebUntis ids and both names, not de-duplicated.
    virtual QCoro::Task<QList<UntisLessonEntity>> getDistinctImportableClasses(DaySpan span) = 0;
    virtual QCoro::Task<bool> hasLessonsInRange(DaySpan span) = 0;
    virtual QCoro::Task<int> countLessonsInRange(DaySpan span) = 0;
    // Deletes the lessons in the span in one transaction.
    virtual QCoro::Task<void> clearLessonsInRange(DaySpan span) = 0;
};

}  // namespace sorvantik
