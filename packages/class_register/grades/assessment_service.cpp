/*
 * Forwards each read and write to the repository and hands back its stream or task. None of the
 * methods is a coroutine, so nothing is awaited or caught here, and a failure inside the
 * repository's task reaches whoever awaits it. The weight range is checked in AssessmentCommands,
 * not here.
 */
#include "packages/class_register/grades/assessment_service.h"

namespace sorvantik {

// The repository must not be null, since every method calls through it.
AssessmentService::AssessmentService(std::shared_ptr<IAssessmentRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<AssessmentEntity>> AssessmentService::watchAssessmentsForClass(QString classId)
{
    return m_repository->watchAssessmentsForClass(std::move(classId));
}

QCoro::Task<QList<AssessmentEntity>> AssessmentService::getAssessmentsForClass(QString classId)
{
    return m_repository->getAssessmentsForClass(std::move(classId));
}

QCoro::Task<void> AssessmentService::addAssessment(QString classId, QString name, AssessmentType type, int semester,
                                                   CalendarDay date, Decimal weight)
{
    // The parameters are this call's own copies, so they can be moved on without touching the
    // caller's values.
    return m_repository->addAssessment(std::move(classId), std::move(name), type, semester, date, std::move(weight));
}

QCoro::Task<void> AssessmentService::updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing,
                                                      QString name, int semester, AssessmentType type, Decimal weight)
{
    return m_repository->updateAssessment(date, std::move(existing), std::move(name), semester, type,
                                          std::move(weight));
}

QCoro::Task<void> AssessmentService::deleteAssessment(AssessmentEntity existing)
{
    return m_repository->deleteAssessment(std::move(existing));
}

}  // namespace sorvantik
