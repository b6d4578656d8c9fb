/*
 * Runs the setting and removing of grade overrides through Commands, each as one call to
 * GradeOverrideService, and answers with a WriteOutcome. Neither passes an entrancy key, so a set
 * and a remove can refuse each other.
 */
#include "packages/class_register/grades/overrides/grade_override_commands.h"

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

GradeOverrideCommands::GradeOverrideCommands(std::shared_ptr<GradeOverrideService> service)
    : m_service(std::move(service))
{
}

// The value counts in the scale of gradingSystemId, so the two must be given to match.
QCoro::Task<WriteOutcome<>> GradeOverrideCommands::set(QString gradingSystemId, GradeOverrideKind kind,
                                                       std::optional<QString> note, GradeScope scope, QString studentId,
                                                       Decimal value)
{
    return run([service = m_service, gradingSystemId = std::move(gradingSystemId), kind, note = std::move(note), scope,
                studentId = std::move(studentId), value = std::move(value)] {
        return service->set(gradingSystemId, kind, note, scope, studentId, value);
    });
}

QCoro::Task<WriteOutcome<>> GradeOverrideCommands::remove(GradeOverrideKind kind, GradeScope scope, QString studentId)
{
    // Kind, scope and student name the override without its id, as there is at most one for the
    // three.
    return run([service = m_service, kind, scope, studentId = std::move(studentId)] {
        return service->remove(kind, scope, studentId);
    });
}

}  // namespace sorvantik
