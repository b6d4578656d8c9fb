#pragma once

#include "app/core/network/retry_after.h"
#include "packages/core/app_error.h"

namespace sorvantik {

// The server answered 429: try again after the waiting time, if it named one.
class RateLimitedException : public AppError
{
public:
    explicit RateLimitedException(std::optional<Instant::Duration> retryAfter)
        : AppError(QStringLiteral("RateLimitedException(") + waitingTimeText(retryAfter) + QLatin1Char(')'))
        , m_retryAfter(retryAfter)
    {
    }
    std::optional<Instant::Duration> retryAfter() const noexcept { return m_retryAfter; }

private:
    std::optional<Instant::Duration> m_retryAfter;
};

}  // namespace sorvantik
