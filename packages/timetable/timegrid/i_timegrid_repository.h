#pragma once

#include "packages/core/async/stream.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QCoroTask>

namespace sorvantik {

// The teacher's stored time grid.
class ITimegridRepository
{
public:
    virtual ~ITimegridRepository() = default;

    // All stored periods, again after every change; no order.
    virtual Stream<TimegridUnitList> watchTimegrid() = 0;
    virtual QCoro::Task<TimegridUnitList> getTimegrid() = 0;
    // Replaces the grid in one transaction, writing only rows that changed.
    virtual QCoro::Task<void> saveTimegrid(TimegridUnitList units) = 0;
};

}  // namespace sorvantik
