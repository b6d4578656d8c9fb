#pragma once

#include "packages/holidays/holiday_sync_outcome.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace sorvantik {

// Downloads the holidays of a school year for the selected country and region into the cache.
class IHolidaySync
{
public:
    virtual ~IHolidaySync() = default;

    // Never throws: every failure is an outcome. Concurrent calls for one country, region and
    // year share one download.
    virtual QCoro::Task<HolidaySyncOutcome> syncHolidays(QString label) = 0;
    // Downloads only when the cache holds nothing of the year; true when a download ran and ended ok.
    virtual QCoro::Task<bool> ensureHolidaysFor(QString label, std::function<void()> onSyncStart = {}) = 0;
    // The current school year and the next.
    virtual QCoro::Task<void> ensureUpcomingHolidays() = 0;
};

}  // namespace sorvantik
