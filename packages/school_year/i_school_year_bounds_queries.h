#pragma once

#include "packages/core/school_year/school_year_config.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/school_year/semester_shift_report.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace sorvantik {

// The read side of school-year bounds; each call reads the database afresh.
class ISchoolYearBoundsQueries
{
public:
    virtual ~ISchoolYearBoundsQueries() = default;

    // The stored bounds that fit their labels, with the region's country.
    virtual QCoro::Task<SchoolYearConfigSet> readConfigSet() = 0;
    // The stored bounds as they are, unchecked.
    virtual QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() = 0;
    virtual QCoro::Task<SemesterShiftReport> previewSemesterShift(QString label, SchoolYearConfig oldConfig,
                                                                  SchoolYearConfig newConfig) = 0;
};

}  // namespace sorvantik
