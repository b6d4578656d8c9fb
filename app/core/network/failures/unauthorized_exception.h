#pragma once

#include "packages/core/app_error.h"
#include "packages/core/auth_failure_code.h"

#include <QString>

namespace sorvantik {

// No token, or the server answered 401 or 403: the session is over. The message is shown as it is.
class UnauthorizedException : public AppError
{
public:
    explicit UnauthorizedException(const QString& message = QStringLiteral("Sitzung abgelaufen"),
                                   AuthFailureCode code = AuthFailureCode::tokenInvalid)
        : AppError(message)
        , m_code(code)
    {
    }

    AuthFailureCode code() const noexcept { return m_code; }

private:
    AuthFailureCode m_code;
};

}  // namespace sorvantik
