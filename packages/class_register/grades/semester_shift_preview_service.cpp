/*
 * Measures what a change of the school year's configuration would disturb, without writing
 * anything. It reads the classes, then for each class of the given year its grades and its
 * assessments, awaiting one read before starting the next, and adds everything to a single report.
 */
#include "packages/class_register/grades/semester_shift_preview_service.h"

#include <utility>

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
    auto classesRead = classes->getClasses();
    const QList<SchoolClassEntity> allClasses = co_await std::move(classesRead);
    for (const SchoolClassEntity& schoolClass : allClasses) {
        // getClasses takes no school year, so the other years are dropped here, before the two
        // further reads per class.
        if (schoolClass.schoolYear != label) {
            continue;
        }
        auto gradesRead = gradeRepository->getGradesForClass(schoolClass.id);
        const QList<GradeEntity> grades = co_await std::move(gradesRead);
        for (const GradeEntity& grade : grades) {
            // Moves in either direction add one and do not cancel out: one grade going from
            // semester 1 to 2 and another going back count as 2.
            if (grade.isDaily() && grade.semesterIn(oldConfig) != grade.semesterIn(newConfig)) {
                ++report.shiftedParticipationCount;
            }
        }
        // Assessments keep the semester they were entered with; count those the move contradicts.
        auto assessmentsRead = assessmentRepository->getAssessmentsForClass(schoolClass.id);
        const QList<AssessmentEntity> assessments = co_await std::move(assessmentsRead);
        for (const AssessmentEntity& assessment : assessments) {
            // The old configuration plays no part, so an assessment that already disagreed with
            // its date is counted too.
            if (assessment.semester != newConfig.semesterOf(assessment.date)) {
                ++report.mismatchedAssessmentCount;
            }
        }
    }
    co_return report;
}

}  // namespace sorvantik
