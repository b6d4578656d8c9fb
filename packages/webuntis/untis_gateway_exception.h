#pragma once

#include "packages/core/app_error.h"

#include <optional>

namespace sorvantik {

// WebUntis refused a request; code is its error code or the HTTP status, when known.
class UntisGatewayException : public AppError
{
public:
    explicit UntisGatewayException(const QString& message, std::optional<int> code = std::nullopt)
        : AppError(message)
        , m_code(code)
    {
    }
    std::optional<int> code() const noexcept { return m_code; }

private:
    std::optional<int> m_code;
};

// WebUntis refused a range that is "not within a single school year".
class UntisCrossYearException : public UntisGatewayException
{
public:
    using UntisGatewayException::UntisGatewayException;
};

}  // namespace sorvantik
