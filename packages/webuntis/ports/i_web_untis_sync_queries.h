#pragma once

#include "packages/webuntis/untis_credentials.h"
#include "packages/webuntis/untis_rejection.h"

#include <QCoroTask>

#include <optional>

namespace sorvantik {

// What the screens read of the teacher's WebUntis access.
class IWebUntisSyncQueries
{
public:
    virtual ~IWebUntisSyncQueries() = default;

    // The last remembered refusal, or none.
    virtual QCoro::Task<std::optional<UntisRejection>> lastRejection() = 0;
    // None unless a server and a user name are stored.
    virtual QCoro::Task<std::optional<UntisCredentials>> getStoredCredentials() = 0;
};

}  // namespace sorvantik
