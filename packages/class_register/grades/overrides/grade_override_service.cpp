/*
 * Passes override reads and writes to the repository and returns its streams and tasks unchanged.
 * It checks nothing itself, neither the value against its scale nor whether an override exists.
 */
#include "packages/class_register/grades/overrides/grade_override_service.h"

namespace sorvantik {

GradeOverrideService::GradeOverrideService(std::shared_ptr<IGradeOverrideRepository> repository)
    : m_repository(std::move(repository))
{
}

Stream<QList<GradeOverrideEntity>> GradeOverrideService::watchOverridesForClass(QString classId)
{
    return m_repository->watchOverridesForClass(std::move(classId));
}

// Takes the students by id, where watchOverridesForClass leaves it to the repository to find those
// of the class.
Stream<QList<GradeOverrideEntity>> GradeOverrideService::watchOverridesForStudents(QStringList studentIds)
{
    return m_repository->watchOverridesForStudents(std::move(studentIds));
}

QCoro::Task<QList<GradeOverrideEntity>> GradeOverrideService::getOverridesForClass(QString classId)
{
    return m_repository->getOverridesForClass(std::move(classId));
}

// Serves a first override and a changed one alike; the caller does not say which it is.
QCoro::Task<void> GradeOverrideService::set(QString gradingSystemId, GradeOverrideKind kind,
                                            std::optional<QString> note, GradeScope scope, QString studentId,
                                            Decimal value)
{
    return m_repository->setOverride(std::move(gradingSystemId), kind, std::move(note), scope, std::move(studentId),
                                     std::move(value));
}

// Takes away one kind in one scope: removing the total of the year names no other override of the
// student.
QCoro::Task<void> GradeOverrideService::remove(GradeOverrideKind kind, GradeScope scope, QString studentId)
{
    return m_repository->removeOverride(kind, scope, std::move(studentId));
}

}  // namespace sorvantik
