#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The read side of assessments offered to the rest of the system.
class IAssessmentQueries
{
public:
    virtual ~IAssessmentQueries() = default;

    virtual Stream<QList<AssessmentEntity>> watchAssessmentsForClass(QString classId) = 0;
    virtual QCoro::Task<QList<AssessmentEntity>> getAssessmentsForClass(QString classId) = 0;
};

}  // namespace sorvantik
