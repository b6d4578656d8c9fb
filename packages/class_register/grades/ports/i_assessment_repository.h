#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// Storage of assessments. Arguments are taken by value: implementations are coroutines.
class IAssessmentRepository
{
public:
    virtual ~IAssessmentRepository() = default;

    virtual QCoro::Task<void> addAssessment(QString classId, QString name, AssessmentType type, int semester,
                                            CalendarDay date, Decimal weight) = 0;
    // Writes only the fields that differ from `existing` (no date: keep the stored one), and
    // nothing when none differs.
    virtual QCoro::Task<void> updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing, QString name,
                                               int semester, AssessmentType type, Decimal weight) = 0;
    // The assessment's grades go with it.
    virtual QCoro::Task<void> deleteAssessment(AssessmentEntity existing) = 0;

    virtual QCoro::Task<QList<AssessmentEntity>> getAssessmentsForClass(QString classId) = 0;
    virtual Stream<QList<AssessmentEntity>> watchAssessmentsForClass(QString classId) = 0;
};

}  // namespace sorvantik
