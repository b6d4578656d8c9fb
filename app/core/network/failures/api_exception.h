#pragma once

#include "packages/core/app_error.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Another error answer of the account server. The server's message is shown to the teacher as
// it is; the text adds the HTTP status when there is one.
class ApiException : public AppError
{
public:
    explicit ApiException(const QString& message, std::optional<int> statusCode = std::nullopt);

    const QString& serverMessage() const noexcept { return m_serverMessage; }
    std::optional<int> statusCode() const noexcept { return m_statusCode; }

private:
    QString m_serverMessage;
    std::optional<int> m_statusCode;
};

}  // namespace sorvantik
