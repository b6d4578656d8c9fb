#pragma once

#include <QString>

#include <exception>

namespace sorvantik {

// A short German sentence for the teacher about any error: the innermost cause (through the
// wrappers of errorWrappers) mapped by its kind. Never throws.
QString describeError(const std::exception_ptr& error) noexcept;

// The text form of any thrown object: a thrown text as it is, an exception's message, else a
// fixed placeholder.
QString errorToString(const std::exception_ptr& error) noexcept;

}  // namespace sorvantik
