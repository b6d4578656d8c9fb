#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sorvantik {

// A value with change listeners. Setting an equal value notifies nobody; otherwise the listeners
// are called in registration order, from a copy of the list, so listeners added or removed
// while being notified take effect from the next change on.
// Listeners are compared by identity: keep the handle from makeListener to remove it again.
template<typename T>
class WatchableValue
{
public:
    using Listener = std::shared_ptr<const std::function<void()>>;

    static Listener makeListener(std::function<void()> f)
    {
        return std::make_shared<const std::function<void()>>(std::move(f));
    }

    explicit WatchableValue(T initial)
        : m_value(std::move(initial))
    {
    }

    const T& value() const noexcept { return m_value; }

    void setValue(T value)
    {
        const bool changed = !(value == m_value);
        m_value = std::move(value);
        if (!changed) {
            return;
        }
        const auto listeners = m_listeners;
        for (const auto& listener : listeners) {
            (*listener)();
        }
    }

    // The same listener may be added twice and is then called twice.
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

    // Removes the first occurrence, if any.
    void removeListener(const Listener& listener)
    {
        if (auto it = std::find(m_listeners.begin(), m_listeners.end(), listener); it != m_listeners.end()) {
            m_listeners.erase(it);
        }
    }

    int listenerCount() const noexcept { return static_cast<int>(m_listeners.size()); }

private:
    T m_value;
    std::vector<Listener> m_listeners;
};

}  // namespace sorvantik
