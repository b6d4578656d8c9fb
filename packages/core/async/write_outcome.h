#pragma once

#include "packages/core/stack_trace.h"

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace sorvantik {

// How a write command ended. Screens turn it into feedback; nothing here logs.
template<typename T = void>
struct WriteOk
{
    T value;
};

template<>
struct WriteOk<void>
{
};

// The action threw something other than ReadonlyModeException.
struct WriteFailure
{
    std::exception_ptr error;
    StackTrace stackTrace;

    // Rethrows the kept error (for callers that want to catch it by type).
    [[noreturn]] void rethrow() const { std::rethrow_exception(error); }
};

// The database refused the write: the account is read-only.
struct WriteReadonly
{
};

// Not started: a run with the same entrancy key was still active on the same command object.
struct WriteBusy
{
};

template<typename T = void>
using WriteOutcome = std::variant<WriteOk<T>, WriteFailure, WriteReadonly, WriteBusy>;

template<typename T>
bool isWriteOk(const WriteOutcome<T>& outcome)
{
    return std::holds_alternative<WriteOk<T>>(outcome);
}

}  // namespace sorvantik
