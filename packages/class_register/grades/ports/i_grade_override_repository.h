#pragma once

#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// Storage of grade overrides. Arguments are taken by value: implementations are coroutines.
class IGradeOverrideRepository
{
public:
    virtual ~IGradeOverrideRepository() = default;

    // Creates or replaces the override of (student, scope, kind).
    virtual QCoro::Task<void> setOverride(QString gradingSystemId, GradeOverrideKind kind, std::optional<QString> note,
                                          GradeScope scope, QString studentId, Decimal value) = 0;
    // No error when there is no such override.
    virtual QCoro::Task<void> removeOverride(GradeOverrideKind kind, GradeScope scope, QString studentId) = 0;

    virtual QCoro::Task<QList<GradeOverrideEntity>> getOverridesForClass(QString classId) = 0;
    virtual Stream<QList<GradeOverrideEntity>> watchOverridesForClass(QString classId) = 0;
    virtual Stream<QList<GradeOverrideEntity>> watchOverridesForStudents(QStringList studentIds) = 0;
};

}  // namespace sorvantik
