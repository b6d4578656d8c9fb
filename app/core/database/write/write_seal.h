#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace sorvantik {

// Refuses writes from the end of the first opening until a session arms the database, and again
// after every wipe. Only the sealed state refuses; the interceptor reads it for every statement.
class WriteSeal
{
public:
    bool isSealed() const noexcept { return m_state == State::sealed; }

    // A session opened (or a detached database was made): writes pass from now on.
    void arm() noexcept { m_state = State::armed; }
    // The first opening is over: a database that was never armed becomes sealed.
    void bootstrapDone() noexcept
    {
        if (m_state == State::bootstrapping) {
            m_state = State::sealed;
        }
    }

    // Lets the wipe's own writes pass, then seals, whether the action succeeded or failed.
    template<typename Action>
    auto duringWipe(Action action) -> std::invoke_result_t<Action&>;

private:
    enum class State { bootstrapping, sealed, armed, wiping };
    State m_state = State::bootstrapping;
};

template<typename Action>
auto WriteSeal::duringWipe(Action action) -> std::invoke_result_t<Action&>
{
    using Result = typename std::invoke_result_t<Action&>::value_type;
    m_state = State::wiping;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        m_state = State::sealed;
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<Result> result;
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
        m_state = State::sealed;
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return std::move(*result);
    }
}

}  // namespace sorvantik
