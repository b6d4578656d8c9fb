#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/async/write_outcome.h"
#include "packages/school_year/active_year_state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The writes of the viewed school year: the switch the screens make, and the rollover and its
// acknowledgement that the session's boot chain makes.
class ISchoolYearViewCommands
{
public:
    virtual ~ISchoolYearViewCommands() = default;

    // Stores the choice; WriteOk with the day to show in that year. A text that is no school-year
    // label is a WriteFailure and changes nothing.
    virtual QCoro::Task<WriteOutcome<CalendarDay>> switchViewYear(QString label, YearChoiceReason reason) = 0;
    // Moves the viewed year on when a rollover is due: WriteOk with the new label, or with none.
    virtual QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() = 0;
    // Stores the label as the acknowledged rollover.
    virtual QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString label) = 0;
};

}  // namespace sorvantik
