/*
 * Runs the saving and deleting of assessment grades through Commands and answers with a
 * WriteOutcome. Unlike DailyEntryCommands it passes no fresh entrancy key, so a save and a delete
 * can also refuse each other.
 */
#include "packages/class_register/grades/grade_commands.h"

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

GradeCommands::GradeCommands(std::shared_ptr<GradeService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<WriteOutcome<>> GradeCommands::saveAssessmentGrade(QString assessmentId, std::optional<QString> note,
                                                               QString studentId, std::optional<Decimal> value)
{
    // The lambda is not mutable, so its captures are const and the service receives copies of
    // them.
    return run([service = m_service, assessmentId = std::move(assessmentId), note = std::move(note),
                studentId = std::move(studentId), value = std::move(value)] {
        return service->saveAssessmentGrade(assessmentId, note, studentId, value);
    });
}

QCoro::Task<WriteOutcome<>> GradeCommands::deleteAssessmentGrade(QString assessmentId, QString studentId)
{
    // Assessment and student are enough to name the grade, as there is at most one for the pair.
    return run([service = m_service, assessmentId = std::move(assessmentId), studentId = std::move(studentId)] {
        return service->deleteAssessmentGrade(assessmentId, studentId);
    });
}

}  // namespace sorvantik
