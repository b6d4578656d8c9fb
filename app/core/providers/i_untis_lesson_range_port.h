#pragma once

#include "packages/core/day_span.h"

#include <QCoroTask>

namespace sorvantik {

// What the retention adapter needs of the imported-lesson repository.
class IUntisLessonRangePort
{
public:
    virtual ~IUntisLessonRangePort() = default;

    virtual QCoro::Task<int> countLessonsInRange(DaySpan span) = 0;
    // Deletes the lessons in the span in one transaction.
    virtual QCoro::Task<void> clearLessonsInRange(DaySpan span) = 0;
};

}  // namespace sorvantik
