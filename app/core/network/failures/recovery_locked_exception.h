#pragma once

#include "app/core/network/retry_after.h"
#include "packages/core/app_error.h"

namespace sorvantik {

// Too many checks of the recovery words or the password: the server locks them for a while.
class RecoveryLockedException : public AppError
{
public:
    explicit RecoveryLockedException(std::optional<Instant::Duration> retryAfter)
        : AppError(QStringLiteral("RecoveryLockedException(") + waitingTimeText(retryAfter) + QLatin1Char(')'))
        , m_retryAfter(retryAfter)
    {
    }
    std::optional<Instant::Duration> retryAfter() const noexcept { return m_retryAfter; }

private:
    std::optional<Instant::Duration> m_retryAfter;
};

}  // namespace sorvantik
