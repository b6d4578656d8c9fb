#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The holiday endpoint answered with a status it has no meaning for.
class HolidayServiceException : public AppError
{
public:
    explicit HolidayServiceException(int statusCode)
        : AppError(QStringLiteral("Die Ferien konnten nicht geladen werden. Bitte später erneut versuchen. (HTTP %1)")
                       .arg(statusCode))
        , m_statusCode(statusCode)
    {
    }
    int statusCode() const noexcept { return m_statusCode; }

private:
    int m_statusCode;
};

}  // namespace sorvantik
