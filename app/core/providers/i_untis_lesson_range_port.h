#pragma once

#include "packages/core/time/day_span.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>

namespace sorvantik {

// What the retention adapter needs of the imported-lesson repository.
class IUntisLessonRangePort
{
public:
    virtual ~IUntisLessonRangePort() = default;

    virtual QCoro::Task<int> countLessonsInRange(DaySpan span) = 0;
    virtual QCoro::Task<int> countLessonsInRange(WriteScope& scope, DaySpan span) = 0;
    // Deletes the lessons in the span in one transaction (a savepoint inside a running write).
    virtual QCoro::Task<void> clearLessonsInRange(DaySpan span) = 0;
    virtual QCoro::Task<void> clearLessonsInRange(WriteScope& scope, DaySpan span) = 0;
};

}  // namespace sorvantik
