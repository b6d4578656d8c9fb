/*
 * Passes grade reads and writes straight to the repository, without checks, caching or state of
 * its own. The streams and tasks it returns are the repository's, so results and errors reach the
 * caller as they come from there.
 */
#include "packages/class_register/grades/grade_service.h"

namespace sorvantik {

GradeService::GradeService(std::shared_ptr<IGradeRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<GradeEntity>> GradeService::watchGradesForStudents(QStringList studentIds)
{
    return m_repository->watchGradesForStudents(std::move(studentIds));
}

QCoro::Task<QList<GradeEntity>> GradeService::getGradesForStudents(QStringList studentIds)
{
    return m_repository->getGradesForStudents(std::move(studentIds));
}

QCoro::Task<QList<GradeEntity>> GradeService::getGradesForClass(QString classId)
{
    return m_repository->getGradesForClass(std::move(classId));
}

Stream<WeekCoverage> GradeService::watchCoverage(DaySpan span)
{
    return m_repository->watchCoverage(span);
}

// Creating and changing a grade both take this path to addGrade; the service has no separate
// update.
QCoro::Task<void> GradeService::saveAssessmentGrade(QString assessmentId, std::optional<QString> note,
                                                    QString studentId, std::optional<Decimal> value)
{
    return m_repository->addGrade(std::move(assessmentId), std::move(note), std::move(studentId), std::move(value));
}

QCoro::Task<void> GradeService::deleteAssessmentGrade(QString assessmentId, QString studentId)
{
    // Returns the repository's task without being a coroutine itself, so the ids are moved into
    // that call and nothing here has to outlive it.
    return m_repository->deleteAssessmentGrade(std::move(assessmentId), std::move(studentId));
}

}  // namespace sorvantik
