#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace sorvantik::test {

namespace detail {

// What the waiting coroutine fills in. Shared with it: after a time-out the task may still finish
// later, and it must then find its state, not the stack of a waitFor that has returned.
struct WaitState
{
    QEventLoop* loop = nullptr;
    bool done = false;
    std::exception_ptr error;
};

// Parameters, not lambda captures: they live in the coroutine frame for as long as it runs.
// Untyped, so each file compiles it once; only storing the value depends on its type.
inline QCoro::Task<void> settleInto(QCoro::Task<void> task, std::shared_ptr<WaitState> state)
{
    try {
        co_await task;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

template<typename T>
QCoro::Task<void> storeInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> value)
{
    value->emplace(co_await task);
}

// Runs the event loop until the state is settled; throws its error, or on a time-out.
inline void waitUntilSettled(WaitState& state, int timeoutMs)
{
    // A task that finished eagerly never needs the loop (quitting before exec would be lost).
    if (!state.done) {
        QEventLoop loop;
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(timeoutMs);
        state.loop = &loop;
        loop.exec();
        state.loop = nullptr;
        if (timedOut && !state.done) {
            throw std::runtime_error("waitFor: task did not finish in time");
        }
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
}

}  // namespace detail

// Call it qualified (test::waitFor): unqualified, ADL also finds QCoro::waitFor.
// Runs the event loop until the task is done and returns its value (or rethrows its error).
// QCoro::waitFor in QCoro 0.8 hangs when the task finished before its loop started.
template<typename T>
T waitFor(QCoro::Task<T> task, int timeoutMs = 30000)
{
    const auto state = std::make_shared<detail::WaitState>();
    if constexpr (std::is_void_v<T>) {
        auto running = detail::settleInto(std::move(task), state);
        detail::waitUntilSettled(*state, timeoutMs);
    } else {
        const auto value = std::make_shared<std::optional<T>>();
        auto running = detail::settleInto(detail::storeInto(std::move(task), value), state);
        detail::waitUntilSettled(*state, timeoutMs);
        return std::move(**value);
    }
}

}  // namespace sorvantik::test
