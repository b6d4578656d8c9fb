#pragma once

#include <QCoroTask>

namespace sorvantik {

// The consent gate's access state: the cached status and its refresh from the account server.
class IAccessEnforcement
{
public:
    virtual ~IAccessEnforcement() = default;

    // Restores the cached access status (the read-only flag of the consent gate).
    virtual QCoro::Task<void> loadFromCache() = 0;
    // Asks the account server for the current status and applies it.
    virtual QCoro::Task<void> refresh() = 0;
};

}  // namespace sorvantik
