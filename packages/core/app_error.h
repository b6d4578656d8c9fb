#pragma once

#include <QString>

#include <stdexcept>

namespace sorvantik {

// Faults carry the German message that is shown or logged; expected outcomes are result types.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// An operation was called in a state that does not allow it.
class StateError : public AppError
{
public:
    using AppError::AppError;
};

// A caller passed a value that breaks an invariant.
class ArgumentError : public AppError
{
public:
    using AppError::AppError;
};

// Text or JSON could not be read into a value.
class FormatException : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
