#pragma once

#include "packages/core/app_error.h"
#include "packages/core/stack_trace.h"

#include <QString>

#include <exception>

namespace sorvantik {

// What reading a provider throws when its build failed. The build's own error is the nested
// exception (`nested_ptr`), with the stack at which it was thrown when it carried one.
class ProviderException : public AppError, public std::nested_exception
{
public:
    // Only inside a catch block: the caught error becomes the cause.
    ProviderException(const QString& providerName, StackTrace causeStack);

    const QString& providerName() const noexcept { return m_providerName; }
    std::exception_ptr cause() const noexcept { return nested_ptr(); }
    const StackTrace& causeStack() const noexcept { return m_causeStack; }

    // Inside a catch block: the caught error as a provider failure. A ProviderException (a
    // failure of a watched provider) passes unchanged, so failures are wrapped once.
    static std::exception_ptr wrapCurrent(const QString& providerName);

private:
    QString m_providerName;
    StackTrace m_causeStack;
};

}  // namespace sorvantik
