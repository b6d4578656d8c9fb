#pragma once

#include "packages/core/app_error.h"

#include <exception>
#include <optional>

namespace sorvantik {

// A request to the sync endpoint that failed at the transport: refused or closed connection,
// unknown host, TLS, or no answer before the deadline. Keeps the cause and the cause's stack.
class SyncTransportFailure final : public AppError
{
public:
    explicit SyncTransportFailure(std::exception_ptr cause);

    const std::exception_ptr& cause() const noexcept { return m_cause; }
    // The stack at which the cause was made, when it kept one.
    const std::optional<StackTrace>& causeStack() const noexcept { return m_causeStack; }

private:
    std::exception_ptr m_cause;
    std::optional<StackTrace> m_causeStack;
};

}  // namespace sorvantik
