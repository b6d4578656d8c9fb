#pragma once

#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/grades/ports/i_assessment_repository.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"
#include "packages/school_year/i_semester_shift_preview.h"

#include <memory>

namespace sorvantik {

// Counts, for the classes of one school year, the daily grades that would change semester and
// the assessments whose stored semester would disagree with their date. Reads only, one class
// after another.
class SemesterShiftPreviewService : public ISemesterShiftPreview
{
public:
    SemesterShiftPreviewService(std::shared_ptr<IClassRepository> classes, std::shared_ptr<IGradeRepository> grades,
                                std::shared_ptr<IAssessmentRepository> assessments);

    QCoro::Task<SemesterShiftReport> preview(QString label, SchoolYearConfig oldConfig,
                                             SchoolYearConfig newConfig) override;

private:
    std::shared_ptr<IClassRepository> m_classes;
    std::shared_ptr<IGradeRepository> m_grades;
    std::shared_ptr<IAssessmentRepository> m_assessments;
};

}  // namespace sorvantik
