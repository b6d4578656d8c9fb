/*
 * Puts one object over the override repository and gives it two faces. Readers hold it as
 * IGradeOverrideQueries, which has no write method, while set and remove are declared on the
 * concrete class alone.
 */
#pragma once

#include "packages/class_register/grades/ports/i_grade_override_queries.h"
#include "packages/class_register/grades/ports/i_grade_override_repository.h"

#include <memory>

namespace sorvantik {

// The read side of grade overrides and the write service behind GradeOverrideCommands.
class GradeOverrideService : public IGradeOverrideQueries
{
public:
    explicit GradeOverrideService(std::shared_ptr<IGradeOverrideRepository> repository);

    Stream<QList<GradeOverrideEntity>> watchOverridesForClass(QString classId) override;
    Stream<QList<GradeOverrideEntity>> watchOverridesForStudents(QStringList studentIds) override;
    QCoro::Task<QList<GradeOverrideEntity>> getOverridesForClass(QString classId) override;

    // gradingSystemId and studentId are both plain strings, so swapping them at a call would still
    // compile.
    QCoro::Task<void> set(QString gradingSystemId, GradeOverrideKind kind, std::optional<QString> note,
                          GradeScope scope, QString studentId, Decimal value);
    QCoro::Task<void> remove(GradeOverrideKind kind, GradeScope scope, QString studentId);

private:
    // Shared ownership keeps the repository alive as long as this service.
    std::shared_ptr<IGradeOverrideRepository> m_repository;
};

}  // namespace sorvantik
