#pragma once

#include "app/core/network/api_client.h"
#include "packages/core/time/calendar_day.h"

#include <nlohmann/json_fwd.hpp>

#include <QList>

#include <memory>

namespace sorvantik {

// GET /holidays of the account server with the bearer token.
class HolidayApi
{
public:
    explicit HolidayApi(std::shared_ptr<ApiClient> client);
    virtual ~HolidayApi() = default;

    // The answer's objects. No token: the teardown hears of it, UnauthorizedException. 401/403:
    // the session ends, UnauthorizedException. Another status: HolidayServiceException. A body that
    // is not a list of objects: FormatException.
    virtual QCoro::Task<QList<nlohmann::json>> fetchHolidays(QString countryIsoCode, QString subdivisionCode,
                                                             CalendarDay validFrom, CalendarDay validTo);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace sorvantik
