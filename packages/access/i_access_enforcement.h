#pragma once

#include "packages/access/access_status.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The consent gate's service: one per container; only a session container's instance fetches
// and applies server statuses.
class IAccessEnforcement
{
public:
    virtual ~IAccessEnforcement() = default;

    // Asks the account server for the current status and applies it.
    virtual QCoro::Task<void> refresh() = 0;
    // Applies a status another operation received; true when it took effect.
    virtual QCoro::Task<bool> applyServerStatus(AccessStatusRef status, std::optional<QString> email) = 0;
    // Restores the cached access status (or the default).
    virtual QCoro::Task<void> loadFromCache() = 0;
    // Forgets the previous account's status.
    virtual QCoro::Task<void> resetForAccountSwitch() = 0;
    // Sends the teacher's consent and applies the answer; the failures of the call pass on.
    virtual QCoro::Task<void> acceptConsent(std::optional<QString> privacyVersion,
                                            std::optional<QString> termsVersion) = 0;
};

}  // namespace sorvantik
