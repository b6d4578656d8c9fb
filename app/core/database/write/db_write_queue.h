#pragma once

#include "app/core/database/connection/async_latch.h"
#include "app/core/database/watch/stuck_wait_watch.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>

namespace sorvantik {

// Runs the writes of one database object one at a time, first in, first out. A write starts only
// when the one before it completed, whether it succeeded or failed; an error reaches only its own
// caller. Main thread only.
class DbWriteQueue
{
    struct State
    {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
        // Waiters queued and let through so far, for telling whether one is still waiting.
        quint64 queued = 0;
        quint64 passed = 0;
    };

public:
    // The right to run; hands the queue to the next waiter when it goes.
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        Turn(Turn&& other) noexcept = default;
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn();

    private:
        std::shared_ptr<State> m_state;
    };

    class TurnAwaiter
    {
    public:
        explicit TurnAwaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        bool await_ready() noexcept
        {
            if (m_state->busy) {
                return false;
            }
            m_state->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->waiting.push_back(handle);
            const quint64 ticket = m_state->queued++;
            StuckWaitWatch::watch(
                [state = std::weak_ptr<State>(m_state), ticket] {
                    const auto alive = state.lock();
                    return !alive || alive->passed > ticket;
                },
                QStringLiteral("Ein Schreibvorgang"));
        }
        Turn await_resume() { return Turn(m_state); }

    private:
        std::shared_ptr<State> m_state;
    };

    // Completes when every write handed in before has completed.
    TurnAwaiter nextTurn() { return TurnAwaiter(m_state); }

    // Runs the action (a callable yielding a task) in its turn and yields its result.
    template<typename Action>
    auto submit(Action action) -> std::invoke_result_t<Action&>
    {
        auto turn = co_await nextTurn();
        co_return co_await action();
    }

    bool isBusy() const { return m_state->busy; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace sorvantik
