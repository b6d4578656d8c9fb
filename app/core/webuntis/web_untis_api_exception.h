#pragma once

#include "packages/core/app_error.h"

#include <optional>

namespace sorvantik {

// WebUntis refused a request: code is the JSON-RPC error code, or the HTTP status when the
// server did not answer 200.
class WebUntisApiException : public AppError
{
public:
    explicit WebUntisApiException(const QString& message, std::optional<int> code = std::nullopt)
        : AppError(message)
        , m_code(code)
    {
    }
    std::optional<int> code() const noexcept { return m_code; }
    bool isCrossYearError() const { return message().contains(QLatin1String("not within a single school year")); }

private:
    std::optional<int> m_code;
};

}  // namespace sorvantik
