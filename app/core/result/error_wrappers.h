#pragma once

#include "packages/core/stack_trace.h"

#include <exception>
#include <functional>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace sorvantik {

// The error a wrapper exception stands for, with its stack when known.
struct ErrorCause
{
    std::exception_ptr error;
    std::optional<StackTrace> stack;
};

// Finds the inner cause of one wrapper exception (given as the caught object).
using ErrorUnwrapper = std::function<std::optional<ErrorCause>(const std::exception& wrapper)>;

// The wrapper exceptions around real causes, by exact run-time type (a subclass is not unwrapped),
// in table order. Error texts and error reports look through them.
const std::vector<std::pair<std::type_index, ErrorUnwrapper>>& errorWrappers();

// The cause of a wrapper exception; nothing for any other error.
std::optional<ErrorCause> innerCause(const std::exception_ptr& error);

// The innermost cause within at most four unwrapping steps.
std::exception_ptr innermostCause(std::exception_ptr error);

}  // namespace sorvantik
