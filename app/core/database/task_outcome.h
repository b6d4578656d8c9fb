#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace sorvantik {

// The end of an awaited task as a value, so that clean-up that itself awaits can run after a
// failure (a coroutine cannot co_await inside a catch block).
template<typename R>
struct TaskOutcome
{
    std::optional<R> value;
    std::exception_ptr error;

    R take()
    {
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
};

template<>
struct TaskOutcome<void>
{
    std::exception_ptr error;

    void take() const
    {
        if (error) {
            std::rethrow_exception(error);
        }
    }
};

// Calls `start` (which yields a task) and awaits it; a throw while starting counts as its failure.
template<typename Start, typename R = typename std::invoke_result_t<Start&>::value_type>
QCoro::Task<TaskOutcome<R>> settle(Start start)
{
    TaskOutcome<R> outcome;
    try {
        if constexpr (std::is_void_v<R>) {
            co_await start();
        } else {
            outcome.value.emplace(co_await start());
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

}  // namespace sorvantik
