#pragma once

#include "packages/core/school_year/school_year_config.h"
#include "packages/school_year/semester_shift_report.h"

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// Counts what a move of the first half-year's end would shift; the grades subsystem computes it.
class ISemesterShiftPreview
{
public:
    virtual ~ISemesterShiftPreview() = default;

    virtual QCoro::Task<SemesterShiftReport> preview(QString label, SchoolYearConfig oldConfig,
                                                     SchoolYearConfig newConfig) = 0;
};

}  // namespace sorvantik
