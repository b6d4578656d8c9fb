#pragma once

#include "packages/core/async/stream.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QCoroTask>

namespace sorvantik {

// The read side of the stored time grid.
class ITimegridQueries
{
public:
    virtual ~ITimegridQueries() = default;

    virtual Stream<TimegridUnitList> watchTimegrid() = 0;
    virtual QCoro::Task<TimegridUnitList> getTimegrid() = 0;
};

}  // namespace sorvantik
