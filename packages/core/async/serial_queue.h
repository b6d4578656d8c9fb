#pragma once

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

namespace detail {
// Opens once, when the action before it in a queue has ended.
class QueueTurn : public QObject
{
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};
}  // namespace detail

// Runs asynchronous actions one after another in the order given. An action's failure goes to
// its caller and does not stop the queue. `busy` is true exactly while an action runs.
class SerialQueue
{
public:
    SerialQueue();

    bool busy() const { return m_running > 0; }

    template<typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> action)
    {
        auto previous = m_tail;
        auto mine = std::make_shared<detail::QueueTurn>();
        m_tail = mine;
        auto turn = waitFor(previous);
        co_await turn;

        ++m_running;
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
        try {
            auto task = action();
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result.emplace(true);
            } else {
                result.emplace(co_await task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        --m_running;
        mine->open();
        if (failure) {
            std::rethrow_exception(failure);
        }
        if constexpr (!std::is_void_v<T>) {
            co_return std::move(*result);
        }
    }

private:
    static QCoro::Task<void> waitFor(std::shared_ptr<detail::QueueTurn> turn);

    std::shared_ptr<detail::QueueTurn> m_tail;
    int m_running = 0;
};

}  // namespace sorvantik
