/*
 * Offers the assessment reads through IAssessmentQueries, so a reader can hold that interface
 * without seeing the writes, which AssessmentCommands reaches through this class.
 */
#pragma once

#include "packages/class_register/grades/ports/i_assessment_queries.h"
#include "packages/class_register/grades/ports/i_assessment_repository.h"

#include <memory>

namespace sorvantik {

// The read side of assessments and the write service behind AssessmentCommands.
class AssessmentService : public IAssessmentQueries
{
public:
    explicit AssessmentService(std::shared_ptr<IAssessmentRepository> repository);

    Stream<QList<AssessmentEntity>> watchAssessmentsForClass(QString classId) override;
    QCoro::Task<QList<AssessmentEntity>> getAssessmentsForClass(QString classId) override;

    // The weight arrives as a Decimal; a caller other than AssessmentCommands has to keep it
    // within 0.1 to 10.0 itself.
    QCoro::Task<void> addAssessment(QString classId, QString name, AssessmentType type, int semester, CalendarDay date,
                                    Decimal weight);
    QCoro::Task<void> updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing, QString name,
                                       int semester, AssessmentType type, Decimal weight);
    QCoro::Task<void> deleteAssessment(AssessmentEntity existing);

private:
    // Shared, so whoever keeps the service alive, such as a write still running, keeps the
    // repository too.
    std::shared_ptr<IAssessmentRepository> m_repository;
};

}  // namespace sorvantik
