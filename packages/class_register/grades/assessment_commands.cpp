/*
 * Puts the weight check and the one-at-a-time rule in front of AssessmentService. Adding and
 * updating test the weight first and answer a bad one with a WriteFailure; otherwise the weight
 * becomes a Decimal and the service call is handed to run as a lambda. Deleting carries no weight
 * and goes straight to run.
 */
#include "packages/class_register/grades/assessment_commands.h"

#include "packages/core/app_error.h"

#include <cmath>

namespace sorvantik {

namespace {

// Refused without running, so the entrancy key is not taken.
QCoro::Task<WriteOutcome<>> invalidWeight()
{
    // The error is returned inside the outcome, not thrown, so awaiting the task yields a value
    // even for a refused weight.
    co_return WriteFailure{
        std::make_exception_ptr(
            ArgumentError(QStringLiteral("Gewichtung muss zwischen 0.1 und 10.0 liegen"), QStringLiteral("weight"))),
        StackTrace::current()};
}

}  // namespace

// Each action holds the service and its arguments itself: a run may outlive this object.

AssessmentCommands::AssessmentCommands(std::shared_ptr<AssessmentService> service)
    : m_service(std::move(service))
{
}

bool AssessmentCommands::isValidWeight(double weight)
{
    // Both bounds are included: 0.1 and 10.0 pass, 0.05 and 10.5 do not.
    return std::isfinite(weight) && weight >= 0.1 && weight <= 10.0;
}

QCoro::Task<WriteOutcome<>> AssessmentCommands::addAssessment(QString classId, QString name, AssessmentType type,
                                                              int semester, CalendarDay date, double weight)
{
    if (!isValidWeight(weight)) {
        return invalidWeight();
    }
    // The conversion to Decimal comes after the check, so it sees only finite values within the
    // range.
    return run([service = m_service, classId = std::move(classId), name = std::move(name), type, semester, date,
                weight = Decimal::fromDouble(weight)] {
        // The lambda is not mutable, so its captures are const and the service's by-value
        // parameters receive copies of the texts.
        return service->addAssessment(classId, name, type, semester, date, weight);
    });
}

QCoro::Task<WriteOutcome<>> AssessmentCommands::updateAssessment(std::optional<CalendarDay> date,
                                                                 AssessmentEntity existing, QString name, int semester,
                                                                 AssessmentType type, double weight)
{
    if (!isValidWeight(weight)) {
        return invalidWeight();
    }
    return run([service = m_service, date, existing = std::move(existing), name = std::move(name), semester, type,
                weight = Decimal::fromDouble(weight)] {
        // An empty date is passed on as it is; it is not replaced by existing.date here.
        return service->updateAssessment(date, existing, name, semester, type, weight);
    });
}

QCoro::Task<WriteOutcome<>> AssessmentCommands::deleteAssessment(AssessmentEntity existing)
{
    return run([service = m_service, existing = std::move(existing)] { return service->deleteAssessment(existing); });
}

}  // namespace sorvantik
