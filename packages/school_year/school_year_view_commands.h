#pragma once

#include "packages/core/async/commands.h"
#include "packages/school_year/i_school_year_view_commands.h"

#include <memory>

namespace sorvantik {

class SchoolYearViewService;

// The writes of the viewed school year. A switch runs under "jahr:" + its label, so a second
// switch to the same year meanwhile is busy; the rollover and its acknowledgement share the
// object's default key.
class SchoolYearViewCommands final : public Commands, public ISchoolYearViewCommands
{
public:
    explicit SchoolYearViewCommands(std::shared_ptr<SchoolYearViewService> service);

    QCoro::Task<WriteOutcome<CalendarDay>> switchViewYear(QString label, YearChoiceReason reason) override;
    QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() override;
    QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString label) override;

private:
    std::shared_ptr<SchoolYearViewService> m_service;
};

}  // namespace sorvantik
