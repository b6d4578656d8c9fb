#pragma once

#include "packages/access/access_status.h"
#include "packages/core/async/session_life.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

// The write side of the consent gate's status.
class AccessStateHandle
{
public:
    virtual ~AccessStateHandle() = default;

    // False when the session ended before the status took effect. `life` absent: no session check.
    virtual QCoro::Task<bool> applyStatus(AccessStatusRef status, std::shared_ptr<SessionLife> life) = 0;
    virtual QCoro::Task<void> reloadFromCache() = 0;
    virtual QCoro::Task<void> resetForAccountSwitch() = 0;
};

// The read side: read synchronously, for example before every WebUntis fetch.
class IAccessQueries
{
public:
    virtual ~IAccessQueries() = default;
    virtual bool isReadonly() const = 0;
};

// Both sides of the one store that root and session containers share.
struct AccessState
{
    std::shared_ptr<AccessStateHandle> handle;
    std::shared_ptr<IAccessQueries> queries;
};

}  // namespace sorvantik
