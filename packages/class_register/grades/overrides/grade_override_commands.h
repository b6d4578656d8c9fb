#pragma once

#include "packages/class_register/grades/overrides/grade_override_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The override writes, one at a time: a second write while one runs answers WriteBusy.
class GradeOverrideCommands : public Commands
{
public:
    explicit GradeOverrideCommands(std::shared_ptr<GradeOverrideService> service);

    QCoro::Task<WriteOutcome<>> set(QString gradingSystemId, GradeOverrideKind kind, std::optional<QString> note,
                                    GradeScope scope, QString studentId, Decimal value);
    QCoro::Task<WriteOutcome<>> remove(GradeOverrideKind kind, GradeScope scope, QString studentId);

private:
    std::shared_ptr<GradeOverrideService> m_service;
};

}  // namespace sorvantik
