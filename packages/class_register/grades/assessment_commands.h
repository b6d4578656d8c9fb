#pragma once

#include "packages/class_register/grades/assessment_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The assessment writes, one at a time: a second write while one runs answers WriteBusy.
// A weight outside 0.1 to 10.0 is refused before anything runs.
class AssessmentCommands : public Commands
{
public:
    explicit AssessmentCommands(std::shared_ptr<AssessmentService> service);

    // The weight as the form read it; not a number and the infinities are invalid.
    static bool isValidWeight(double weight);

    QCoro::Task<WriteOutcome<>> addAssessment(QString classId, QString name, AssessmentType type, int semester,
                                              CalendarDay date, double weight);
    // No date: keep the stored one.
    QCoro::Task<WriteOutcome<>> updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing,
                                                 QString name, int semester, AssessmentType type, double weight);
    QCoro::Task<WriteOutcome<>> deleteAssessment(AssessmentEntity existing);

private:
    std::shared_ptr<AssessmentService> m_service;
};

}  // namespace sorvantik
