#include "packages/class_register/grades/semester_shift_preview_service.h"

namespace sorvantik {

SemesterShiftPreviewService::SemesterShiftPreviewService(std::shared_ptr<IClassRepository> classes,
                                                         std::shared_ptr<IGradeRepository> grades,
                                                         std::shared_ptr<IAssessmentRepository> assessments)
    : m_classes(std::move(classes))
    , m_grades(std::move(grades))
    , m_assessments(std::move(assessments))
{
}

QCoro::Task<SemesterShiftReport> SemesterShiftPreviewService::preview(QString label, SchoolYearConfig oldConfig,
                                                                      SchoolYearConfig newConfig)
{
    // The repositories are held here: the preview may outlive this object.
    const auto classes = m_classes;
    const auto gradeRepository = m_grades;
    const auto assessmentRepository = m_assessments;

    SemesterShiftReport report;
    for (const SchoolClassEntity& schoolClass : co_await classes->getClasses()) {
        if (schoolClass.schoolYear != label) {
            continue;
        }
        for (const GradeEntity& grade : co_await gradeRepository->getGradesForClass(schoolClass.id)) {
            if (grade.isDaily() && grade.semesterIn(oldConfig) != grade.semesterIn(newConfig)) {
                ++report.shiftedParticipationCount;
            }
        }
        // Assessments keep the semester they were entered with; count those the move contradicts.
        for (const AssessmentEntity& assessment : co_await assessmentRepository->getAssessmentsForClass(schoolClass.id)) {
            if (assessment.semester != newConfig.semesterOf(assessment.date)) {
                ++report.mismatchedAssessmentCount;
            }
        }
    }
    co_return report;
}

}  // namespace sorvantik
