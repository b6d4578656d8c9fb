#pragma once

#include "packages/core/write_outcome.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The writes of the viewed school year that the session's boot chain makes.
class ISchoolYearViewCommands
{
public:
    virtual ~ISchoolYearViewCommands() = default;

    // Moves the viewed year on when a rollover is due: WriteOk with the new label, or with none.
    virtual QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() = 0;
    // Stores the label as the acknowledged rollover.
    virtual QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString label) = 0;
};

}  // namespace sorvantik
