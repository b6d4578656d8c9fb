#pragma once

#include "packages/class_register/grades/grade_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The grade writes, one at a time: a second write while one runs answers WriteBusy.
class GradeCommands : public Commands
{
public:
    explicit GradeCommands(std::shared_ptr<GradeService> service);

    QCoro::Task<WriteOutcome<>> saveAssessmentGrade(QString assessmentId, std::optional<QString> note,
                                                    QString studentId, std::optional<Decimal> value);
    QCoro::Task<WriteOutcome<>> deleteAssessmentGrade(QString assessmentId, QString studentId);

private:
    std::shared_ptr<GradeService> m_service;
};

}  // namespace sorvantik
