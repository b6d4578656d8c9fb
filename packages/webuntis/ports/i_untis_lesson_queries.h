/*
 * Offers reading access alone: one stream of lessons for a day span and school year scope, one
 * stream of the days on which a class has lessons, and a single asynchronous question whether
 * anything was imported.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/school_year/school_year_scope.h"
#include "packages/core/async/stream.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <QCoroTask>
#include <QList>

namespace sorvantik {

// What other parts read of the imported lessons.
class IUntisLessonQueries
{
public:
    virtual ~IUntisLessonQueries() = default;

    virtual Stream<QList<UntisLessonEntity>> watchLessonsInRange(DaySpan span, SchoolYearScope scope) = 0;
    virtual Stream<QList<CalendarDay>> watchDistinctLessonDatesForClass(QString classId, DaySpan span) = 0;
    virtual QCoro::Task<bool> hasAnyImportedLessons() = 0;
};

}  // namespace sorvantik
