#pragma once

#include "packages/core/stack_trace.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace sorvantik {

// Faults carry the German message that is shown or logged; expected outcomes are result types.
// Each error keeps the stack at which it was made, so a report can show where it came from.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_stackTrace(StackTrace::current(1))
    {
    }
    const QString& message() const noexcept { return m_message; }
    const StackTrace& stackTrace() const noexcept { return m_stackTrace; }

private:
    QString m_message;
    StackTrace m_stackTrace;
};

// An operation was called in a state that does not allow it.
class StateError : public AppError
{
public:
    using AppError::AppError;
};

// A caller passed a value that breaks an invariant; argumentName names the parameter, if known.
class ArgumentError : public AppError
{
public:
    explicit ArgumentError(const QString& message, const QString& argumentName = {})
        : AppError(message)
        , m_argumentName(argumentName)
    {
    }
    const QString& argumentName() const noexcept { return m_argumentName; }

private:
    QString m_argumentName;
};

// Text or JSON could not be read into a value. The unreadable text is kept apart from the
// message (it may hold user data), so logs and reports can leave it out.
class FormatException : public AppError
{
public:
    explicit FormatException(const QString& message, const QString& source = {})
        : AppError(message)
        , m_source(source)
    {
    }
    const QString& source() const noexcept { return m_source; }

private:
    QString m_source;
};

// The stack an error object keeps (AppError does), or none for errors that keep none.
std::optional<StackTrace> carriedStackTrace(const std::exception_ptr& error);

}  // namespace sorvantik
