#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/webuntis/untis_rejection.h"

#include <QCoroTask>
#include <QList>
#include <QMap>

#include <optional>

namespace sorvantik {

// The remembered refusal and when it came.
struct StoredUntisRejection
{
    Instant at;
    UntisRejection reason;

    friend bool operator==(const StoredUntisRejection&, const StoredUntisRejection&) = default;
};

// This device's bookkeeping of the import: the completely fetched weeks and the last refusal.
class IUntisSyncStateRepository
{
public:
    virtual ~IUntisSyncStateRepository() = default;

    // Only the weeks that have a marker.
    virtual QCoro::Task<QMap<CalendarDay, Instant>> getWeekMarkers(QList<CalendarDay> weeks) = 0;
    virtual QCoro::Task<void> setWeekMarkers(QList<CalendarDay> weeks, Instant at) = 0;
    virtual QCoro::Task<void> setRejection(UntisRejection rejection, Instant at) = 0;
    virtual QCoro::Task<void> clearRejection() = 0;
    virtual QCoro::Task<std::optional<StoredUntisRejection>> lastRejection() = 0;
    // Every marker and the rejection.
    virtual QCoro::Task<void> clearAll() = 0;
};

}  // namespace sorvantik
