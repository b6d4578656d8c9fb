#pragma once

#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

// The read side of grade overrides offered to the rest of the system.
class IGradeOverrideQueries
{
public:
    virtual ~IGradeOverrideQueries() = default;

    virtual Stream<QList<GradeOverrideEntity>> watchOverridesForClass(QString classId) = 0;
    virtual Stream<QList<GradeOverrideEntity>> watchOverridesForStudents(QStringList studentIds) = 0;
    virtual QCoro::Task<QList<GradeOverrideEntity>> getOverridesForClass(QString classId) = 0;
};

}  // namespace sorvantik
