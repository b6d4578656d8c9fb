#pragma once

#include "packages/core/time/day_span.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace sorvantik {

// The deletions of a purge, inside the purge's one write; the composition root binds it.
class IRetentionPurge
{
public:
    virtual ~IRetentionPurge() = default;

    // Deletes the imported lessons in the span.
    virtual QCoro::Task<void> clearLessonsInRange(WriteScope& scope, DaySpan span) = 0;
    // Deletes every class of those school years with all its data, one after another.
    virtual QCoro::Task<void> deleteClassesOfYears(WriteScope& scope, QSet<QString> schoolYears) = 0;
};

}  // namespace sorvantik
