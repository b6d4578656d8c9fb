#pragma once

#include "packages/core/app_error.h"

#include <chrono>
#include <optional>

namespace sorvantik {

// An asynchronous wait (a request among them) that ran out of time.
class TimeoutException : public AppError
{
public:
    using AppError::AppError;
    TimeoutException(const QString& message, std::chrono::milliseconds duration)
        : AppError(message)
        , m_duration(duration)
    {
    }

    // How long was waited, where the one that gave up says so.
    std::optional<std::chrono::milliseconds> duration() const noexcept { return m_duration; }

private:
    std::optional<std::chrono::milliseconds> m_duration;
};

}  // namespace sorvantik
