#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/school_year/i_school_year_repository.h"
#include "packages/school_year/i_semester_shift_preview.h"

#include <memory>

namespace sorvantik {

// The bounds a teacher stores per school year, read against the region's country.
class SchoolYearBoundsService final : public ISchoolYearBoundsQueries
{
public:
    SchoolYearBoundsService(std::shared_ptr<ISchoolYearRepository> repository,
                            std::shared_ptr<ISemesterShiftPreview> shiftPreview,
                            std::shared_ptr<ISettingsRepository> settings);

    QCoro::Task<SchoolYearConfigSet> readConfigSet() override;
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override;
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString label, SchoolYearConfig oldConfig,
                                                          SchoolYearConfig newConfig) override;

    // Stores bounds that fit the label; others fail with an ArgumentError and store nothing. The
    // end of the first half-year is the dialog's to check.
    QCoro::Task<void> applyBoundsChange(QString label, SchoolYearConfig config);

private:
    std::shared_ptr<ISchoolYearRepository> m_repository;
    std::shared_ptr<ISemesterShiftPreview> m_shiftPreview;
    std::shared_ptr<ISettingsRepository> m_settings;
};

}  // namespace sorvantik
