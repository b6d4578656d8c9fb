#pragma once

#include "packages/core/time/day_span.h"
#include "packages/webuntis/importable_class.h"

#include <QCoroTask>
#include <QList>

namespace sorvantik {

// The WebUntis class and subject pairs of the teacher's stored lessons that no class of the
// school year is linked to yet.
class IImportableClassesQuery
{
public:
    virtual ~IImportableClassesQuery() = default;

    virtual QCoro::Task<QList<ImportableClass>> execute(QString schoolYear, DaySpan span) = 0;
};

}  // namespace sorvantik
