#pragma once

#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace sorvantik {

// The holiday writes other parts of the app start; the holiday download implements them.
class IHolidayCommands
{
public:
    virtual ~IHolidayCommands() = default;

    // Makes sure the year's downloaded holidays are cached for the current country and region.
    // Already cached (or the session ended): WriteOk with false, without calling onSyncStart.
    // Otherwise onSyncStart is called, the holidays are downloaded, and the outcome is WriteOk
    // with whether the download succeeded; a failure is a WriteFailure.
    virtual QCoro::Task<WriteOutcome<bool>> ensureHolidaysFor(QString label, std::function<void()> onSyncStart) = 0;
};

}  // namespace sorvantik
