#pragma once

#include "app/core/providers/holidays/holiday_api.h"
#include "packages/holidays/holiday_fetch_result.h"

#include <memory>

namespace sorvantik {

// The holidays of one country and region for a window, mapped; entries of an unknown type are
// skipped with a debug line.
class HolidayRemoteDataSource
{
public:
    explicit HolidayRemoteDataSource(std::shared_ptr<HolidayApi> api);

    QCoro::Task<QList<HolidayFetchResult>> fetchHolidays(QString country, QString region, CalendarDay from,
                                                         CalendarDay to);

private:
    std::shared_ptr<HolidayApi> m_api;
};

}  // namespace sorvantik
