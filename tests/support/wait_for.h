#pragma once

#include "tests/support/sanitizer.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>

namespace sorvantik::test {

namespace detail {

// What the waiting coroutine fills in. Shared with it: after a time-out the task may still finish
// later, and it must then find its state, not the stack of a waitFor that has returned.
struct WaitState
{
    QEventLoop* loop = nullptr;
    bool done = false;
};

// A coroutine the awaited task resumes when it ends: it marks the wait settled and frees itself.
// Untyped, so no file compiles a coroutine per value type; the task keeps its value or error,
// which waitFor takes from it afterwards.
struct Wake
{
    struct promise_type
    {
        Wake get_return_object() { return Wake{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    std::coroutine_handle<promise_type> handle;
};

// The state is a parameter, not a capture: it lives in the frame for as long as the task runs.
inline Wake wakeAtEnd(std::shared_ptr<WaitState> state)
{
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
    co_return;
}

// Runs the event loop until the state is settled; throws on a time-out.
inline void waitUntilSettled(WaitState& state, int timeoutMs)
{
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

}  // namespace detail

// Call it qualified (test::waitFor): unqualified, ADL also finds QCoro::waitFor.
// Runs the event loop until the task is done and returns its value (or rethrows its error).
// QCoro::waitFor in QCoro 0.8 hangs when the task finished before its loop started.
template<typename T>
T waitFor(QCoro::Task<T> task, int timeoutMs = hangGuardMs(30000))
{
    auto awaiter = task.operator co_await();
    // A task that finished eagerly never needs the loop (quitting before exec would be lost).
    if (!awaiter.await_ready()) {
        const auto state = std::make_shared<detail::WaitState>();
        // After a time-out the wake stays with the task, which resumes and frees it if it ends.
        awaiter.await_suspend(detail::wakeAtEnd(state).handle);
        detail::waitUntilSettled(*state, timeoutMs);
    }
    return awaiter.await_resume();
}

}  // namespace sorvantik::test
