/*
 * Builds the error text while keeping the bare message and the status apart for callers.
 */
#include "app/core/network/failures/api_exception.h"

namespace sorvantik {

namespace {

QString textOf(const QString& message, std::optional<int> statusCode)
{
    // The number goes into the suffix before joining, so a "%1" inside the message stays
    // untouched.
    return statusCode ? message + QStringLiteral(" (HTTP %1)").arg(*statusCode) : message;
}

}  // namespace

ApiException::ApiException(const QString& message, std::optional<int> statusCode)
    : AppError(textOf(message, statusCode))
    , m_serverMessage(message)
    , m_statusCode(statusCode)
{
}

}  // namespace sorvantik
