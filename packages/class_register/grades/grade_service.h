/*
 * Implements the grade queries and adds two writes beside them, all served by one shared
 * repository.
 */
#pragma once

#include "packages/class_register/grades/ports/i_grade_queries.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"

#include <memory>

namespace sorvantik {

// The read side of grades and the write service behind GradeCommands.
class GradeService : public IGradeQueries
{
public:
    // The repository must not be null, since the methods use it without a test.
    explicit GradeService(std::shared_ptr<IGradeRepository> repository);

    Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) override;
    QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) override;
    QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) override;
    Stream<WeekCoverage> watchCoverage(DaySpan span) override;

    // Nothing here holds back a second write while one runs; that guard belongs to GradeCommands,
    // so a direct call goes around it.
    QCoro::Task<void> saveAssessmentGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                                          std::optional<Decimal> value);
    QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId);

private:
    std::shared_ptr<IGradeRepository> m_repository;
};

}  // namespace sorvantik
