#pragma once

#include "packages/core/async/stream.h"
#include "packages/school_year/active_year_state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

class ISchoolYearViewQueries
{
public:
    virtual ~ISchoolYearViewQueries() = default;

    // The stored choice of the viewed year (none when absent or unreadable), again after every change.
    virtual Stream<std::optional<ActiveYearState>> watchActiveYear() = 0;
    virtual QCoro::Task<std::optional<ActiveYearState>> readActiveYear() = 0;
    // The viewed year's label while the teacher has not acknowledged its automatic rollover.
    virtual QCoro::Task<std::optional<QString>> pendingRolloverNotice() = 0;
};

}  // namespace sorvantik
