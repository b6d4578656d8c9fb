#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// The lesson days of a class: the days on which the class can have had a lesson.
class ILessonDayQueries
{
public:
    virtual ~ILessonDayQueries() = default;

    // The most recent valid lesson day up to today (the clock's today when none is given);
    // fails when the class's schedules cannot be read.
    virtual QCoro::Task<CalendarDay> getMostRecentValidLessonDate(QString classId,
                                                                  std::optional<CalendarDay> today) = 0;
    // The most recent valid lesson day again after every change of the class's schedules, computed
    // one list after the other; a change of the calendar day alone emits nothing.
    virtual Stream<CalendarDay> watchMostRecentValidLessonDate(QString classId) = 0;
    // A test for date pickers: true for the selected day itself and every valid lesson day.
    virtual QCoro::Task<std::function<bool(CalendarDay)>> getSelectableLessonDayPredicate(QString classId,
                                                                                          CalendarDay selected) = 0;
};

}  // namespace sorvantik
