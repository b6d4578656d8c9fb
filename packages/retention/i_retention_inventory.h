#pragma once

#include "packages/class_register/classes/i_class_repository.h"
#include "packages/core/time/day_span.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace sorvantik {

// What a purge would remove; the composition root binds it. The scope-taking forms read inside
// the purge's own write.
class IRetentionInventory
{
public:
    virtual ~IRetentionInventory() = default;

    // The number of imported lessons in the span.
    virtual QCoro::Task<int> countLessonsInRange(DaySpan span) = 0;
    virtual QCoro::Task<int> countLessonsInRange(WriteScope& scope, DaySpan span) = 0;
    // Grades and students under the classes of those school years; (0, 0) for none.
    virtual QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString> schoolYears) = 0;
    virtual QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears) = 0;
};

}  // namespace sorvantik
