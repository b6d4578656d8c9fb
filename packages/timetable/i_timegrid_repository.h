#pragma once

#include "packages/timetable/timegrid_unit_entity.h"

#include <QCoroTask>

namespace sorvantik {

// The teacher's stored time grid.
class ITimegridRepository
{
public:
    virtual ~ITimegridRepository() = default;

    // Replaces the grid in one transaction, writing only rows that changed.
    virtual QCoro::Task<void> saveTimegrid(TimegridUnitList units) = 0;
};

}  // namespace sorvantik
