/*
 * Declares the read side of the holidays, implemented by HolidayService, so that readers depend on
 * no write.
 */
#pragma once

#include "packages/core/async/stream.h"
#include "packages/holidays/holiday_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// What screens read of the holidays.
class IHolidayQueries
{
public:
    virtual ~IHolidayQueries() = default;

    virtual Stream<QList<HolidayEntity>> watchHolidays(QString label) = 0;
    // Unlike watchHolidays, this list also contains the hidden holidays, so they can be shown
    // again.
    virtual Stream<QList<HolidayEntity>> watchManagedHolidays(QString label) = 0;
    virtual QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() = 0;
    virtual QCoro::Task<bool> hasCache(QString country, QString region, QString label) = 0;
};

}  // namespace sorvantik
