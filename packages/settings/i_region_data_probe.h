#pragma once

#include <QCoroTask>

namespace sorvantik {

// Whether the account holds data that a change of region would concern; the composition root binds it.
class IRegionDataProbe
{
public:
    virtual ~IRegionDataProbe() = default;

    virtual QCoro::Task<bool> hasAnyClasses() = 0;
};

}  // namespace sorvantik
