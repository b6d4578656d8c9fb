#pragma once

#include "packages/core/time/day_span.h"
#include "packages/holidays/holiday_fetch_result.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

namespace sorvantik {

// The download cache of holidays per country, region and school year, as the download uses it.
class IHolidayReferenceStore
{
public:
    virtual ~IHolidayReferenceStore() = default;

    virtual QCoro::Task<bool> hasCache(QString country, QString region, QString label) = 0;
    // Replaces the year's cache in one transaction; of two holidays with one key the first wins.
    virtual QCoro::Task<void> replaceCache(QString country, QString region, QString label,
                                           QList<HolidayFetchResult> holidays) = 0;
    // Drops the hidden holidays inside the window whose key is not among `keys`.
    virtual QCoro::Task<void> removeOrphanedSuppressed(DaySpan window, QSet<QString> keys) = 0;
};

}  // namespace sorvantik
