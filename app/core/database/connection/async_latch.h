#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace sorvantik {

// Resumes a coroutine from the event loop of the main thread, not from inside the caller's stack.
inline void postResume(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// A one-shot signal that coroutines can wait for; it ends with success or with an error that every
// waiter receives. Main thread only.
class AsyncLatch
{
    struct State
    {
        bool done = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    bool isDone() const { return m_state->done; }
    std::exception_ptr error() const { return m_state->error; }

    void finish(std::exception_ptr error = {})
    {
        if (m_state->done) {
            return;
        }
        m_state->done = true;
        m_state->error = std::move(error);
        for (auto waiter : std::exchange(m_state->waiters, {})) {
            postResume(waiter);
        }
    }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
        void await_resume() const
        {
            if (m_state->error) {
                std::rethrow_exception(m_state->error);
            }
        }

    private:
        std::shared_ptr<State> m_state;
    };

    // Completes at once when the latch is done; rethrows its error.
    Awaiter wait() const { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace sorvantik
