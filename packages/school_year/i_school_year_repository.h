#pragma once

#include "packages/core/school_year/school_year_config.h"
#include "packages/core/async/stream.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace sorvantik {

// The stored bounds of the school years, by label.
class ISchoolYearRepository
{
public:
    virtual ~ISchoolYearRepository() = default;

    // Every row that can be read; unreadable rows are left out.
    virtual QCoro::Task<QMap<QString, SchoolYearConfig>> getAll() = 0;
    virtual QCoro::Task<QMap<QString, SchoolYearConfig>> getAll(WriteScope& scope) = 0;
    // The same map, again after every change of the stored bounds.
    virtual Stream<QMap<QString, SchoolYearConfig>> watchAll() = 0;
    // Writes nothing when the stored bounds are already equal.
    virtual QCoro::Task<void> upsert(QString label, SchoolYearConfig config) = 0;
    virtual QCoro::Task<void> deleteForLabel(QString label) = 0;
    virtual QCoro::Task<void> deleteForLabel(WriteScope& scope, QString label) = 0;
};

}  // namespace sorvantik
