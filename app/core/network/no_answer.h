#pragma once

#include <exception>

namespace sorvantik {

// True when no answer reached the app (no connection, a broken one, or time ran out): whether the
// server acted on the request is unknown.
bool noAnswerReached(const std::exception_ptr& failure);
bool noAnswerReached(const std::exception& error);

}  // namespace sorvantik
