#pragma once

#include "packages/core/app_error.h"

#include <QString>

namespace sorvantik {

// The sync endpoint answered with a status the exchange has no meaning for (a 500, a 204, another
// 409): the server's fault, not the connection's.
class SyncHttpStatusException final : public AppError
{
public:
    SyncHttpStatusException(int statusCode, const QString& message)
        : AppError(message)
        , m_statusCode(statusCode)
    {
    }

    int statusCode() const noexcept { return m_statusCode; }

private:
    int m_statusCode;
};

}  // namespace sorvantik
