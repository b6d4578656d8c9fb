#pragma once

#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace sorvantik {

// Marks a screen state busy while one write runs, so that its write controls can be disabled.
// It does not refuse a call while busy. Lives inside its owner: after the owner is gone
// ("unmounted") nothing of it is touched.
class BusyGuard
{
public:
    BusyGuard(QObject* owner, std::function<void()> changed)
        : m_owner(owner)
        , m_changed(std::move(changed))
    {
    }

    bool busy() const { return m_busy; }

    template<typename T>
    QCoro::Task<WriteOutcome<T>> guard(std::function<QCoro::Task<WriteOutcome<T>>()> action)
    {
        const QPointer<QObject> owner = m_owner;
        set(true);
        std::exception_ptr error;
        std::optional<WriteOutcome<T>> outcome;
        try {
            auto running = action();
            outcome.emplace(co_await running);
        } catch (...) {
            error = std::current_exception();
        }
        if (owner) {
            set(false);
        }
        if (error) {
            std::rethrow_exception(error);
        }
        co_return std::move(*outcome);
    }

private:
    void set(bool busy)
    {
        m_busy = busy;
        if (m_changed) {
            m_changed();
        }
    }

    QPointer<QObject> m_owner;
    std::function<void()> m_changed;
    bool m_busy = false;
};

// Lets one action at a time through and drops the others while it runs.
class SingleDoor
{
public:
    SingleDoor(QObject* owner, std::function<void()> changed)
        : m_owner(owner)
        , m_changed(std::move(changed))
    {
    }

    bool doorBusy() const { return m_busy; }

    QCoro::Task<void> once(std::function<QCoro::Task<void>()> action)
    {
        if (m_busy) {
            co_return;
        }
        const QPointer<QObject> owner = m_owner;
        set(true);
        std::exception_ptr error;
        try {
            auto running = action();
            co_await running;
        } catch (...) {
            error = std::current_exception();
        }
        if (owner) {
            set(false);
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }

private:
    void set(bool busy)
    {
        m_busy = busy;
        if (m_changed) {
            m_changed();
        }
    }

    QPointer<QObject> m_owner;
    std::function<void()> m_changed;
    bool m_busy = false;
};

}  // namespace sorvantik
