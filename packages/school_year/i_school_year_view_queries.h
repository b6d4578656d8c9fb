#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

class ISchoolYearViewQueries
{
public:
    virtual ~ISchoolYearViewQueries() = default;

    // The viewed year's label while the teacher has not acknowledged its automatic rollover.
    virtual QCoro::Task<std::optional<QString>> pendingRolloverNotice() = 0;
};

}  // namespace sorvantik
