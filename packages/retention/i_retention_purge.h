#pragma once

#include "packages/core/day_span.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace sorvantik {

// The deletions of a purge; the composition root binds it.
class IRetentionPurge
{
public:
    virtual ~IRetentionPurge() = default;

    // Deletes the imported lessons in the span, in one transaction.
    virtual QCoro::Task<void> clearLessonsInRange(DaySpan span) = 0;
    // Deletes every class of those school years with all its data, one after another; a failure
    // stops there and the classes deleted before it stay deleted.
    virtual QCoro::Task<void> deleteClassesOfYears(QSet<QString> schoolYears) = 0;
};

}  // namespace sorvantik
