#pragma once

#include "packages/core/time/day_span.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// What the lesson days need of the holidays: the spans of one school year's holidays without the
// hidden ones, read once. The composition binds it to the holiday repository's getHolidays.
class ILessonDayHolidays
{
public:
    virtual ~ILessonDayHolidays() = default;

    virtual QCoro::Task<QList<DaySpan>> holidaySpans(QString label) = 0;
};

}  // namespace sorvantik
