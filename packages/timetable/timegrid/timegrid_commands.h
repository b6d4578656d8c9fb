#pragma once

#include "packages/core/async/commands.h"
#include "packages/timetable/timegrid/timegrid_service.h"

#include <memory>

namespace sorvantik {

// The write of the time grid; a second save while one runs answers WriteBusy.
class TimegridCommands final : public Commands
{
public:
    explicit TimegridCommands(std::shared_ptr<TimegridService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<WriteOutcome<>> saveTimegrid(TimegridUnitList units)
    {
        auto save = [service = m_service, units = std::move(units)]() { return service->saveTimegrid(units); };
        return run(std::move(save));
    }

private:
    std::shared_ptr<TimegridService> m_service;
};

}  // namespace sorvantik
