#pragma once

#include "packages/timetable/timegrid/i_timegrid_queries.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"

#include <memory>

namespace sorvantik {

// The stored time grid: its reads and its replacement.
class TimegridService final : public ITimegridQueries
{
public:
    explicit TimegridService(std::shared_ptr<ITimegridRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    Stream<TimegridUnitList> watchTimegrid() override { return m_repository->watchTimegrid(); }
    QCoro::Task<TimegridUnitList> getTimegrid() override { return m_repository->getTimegrid(); }
    // Afterwards the stored grid holds exactly these periods; an empty list removes every row.
    QCoro::Task<void> saveTimegrid(TimegridUnitList units) { return m_repository->saveTimegrid(std::move(units)); }

private:
    std::shared_ptr<ITimegridRepository> m_repository;
};

}  // namespace sorvantik
