#pragma once

#include <QCoroTask>
#include <QHash>

#include <exception>
#include <functional>

namespace sorvantik {

// Counts the system's own screens (save and open panels) that are open, per generation, so the
// device lock does not lock the app while the teacher works in one. A screen that never reports
// its end stops counting after the next return to the foreground.
class SystemScreens
{
public:
    template<typename T>
    QCoro::Task<T> around(std::function<QCoro::Task<T>()> action)
    {
        const int key = open();
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                auto task = action();
                co_await task;
            } catch (...) {
                failure = std::current_exception();
            }
            close(key);
            if (failure) {
                std::rethrow_exception(failure);
            }
        } else {
            std::optional<T> result;
            try {
                auto task = action();
                result.emplace(co_await task);
            } catch (...) {
                failure = std::current_exception();
            }
            close(key);
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return std::move(*result);
        }
    }

    bool anyOpen() const { return m_open.value(m_generation) > 0; }

    // Starts a new generation and answers the one before.
    int noteReturned() { return m_generation++; }

private:
    int open();
    void close(int generation);

    int m_generation = 0;
    QHash<int, int> m_open;
};

}  // namespace sorvantik
