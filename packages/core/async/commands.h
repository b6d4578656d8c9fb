#pragma once

#include "packages/core/app_error.h"
#include "packages/core/async/entrancy_key.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorvantik {

namespace detail {

template<typename Awaitable>
struct TaskValue;

template<typename T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

}  // namespace detail

// The base of every command class. run() guards one write against overlapping with another run
// under the same entrancy key on the same object and maps every end of the action to a
// WriteOutcome:
//   a run with the key still active -> WriteBusy (the action is not called),
//   the action's value             -> WriteOk,
//   ReadonlyModeException          -> WriteReadonly,
//   anything else thrown           -> WriteFailure (error and its stack kept, nothing logged).
// The key is released on every path that started the action. run() never throws. Everything
// happens on the event loop; the busy test guards against double clicks, not threads. An action
// still running when the object is destroyed finishes normally.
class Commands
{
public:
    Commands() = default;
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;
    virtual ~Commands() = default;

    // action: a callable returning QCoro::Task<T>; it is kept alive until it has finished.
    template<typename Action, typename T = typename detail::TaskValue<std::invoke_result_t<Action&>>::type>
    QCoro::Task<WriteOutcome<T>> run(Action action, EntrancyKey entrancyKey = EntrancyKey::shared())
    {
        return guarded<Action, T>(m_activeKeys, std::move(action), std::move(entrancyKey));
    }

    bool isActive(const EntrancyKey& key) const
    {
        return std::find(m_activeKeys->begin(), m_activeKeys->end(), key) != m_activeKeys->end();
    }

private:
    using KeySet = std::vector<EntrancyKey>;  // insertion order; a handful of keys at most

    class KeyHold
    {
    public:
        KeyHold(std::shared_ptr<KeySet> keys, EntrancyKey key)
            : m_keys(std::move(keys))
            , m_key(std::move(key))
        {
            m_keys->push_back(m_key);
        }
        KeyHold(const KeyHold&) = delete;
        KeyHold& operator=(const KeyHold&) = delete;
        ~KeyHold()
        {
            if (auto it = std::find(m_keys->begin(), m_keys->end(), m_key); it != m_keys->end()) {
                m_keys->erase(it);
            }
        }

    private:
        std::shared_ptr<KeySet> m_keys;
        EntrancyKey m_key;
    };

    // Static, with the key set shared: the run may outlive the command object.
    template<typename Action, typename T>
    static QCoro::Task<WriteOutcome<T>> guarded(std::shared_ptr<KeySet> keys, Action action, EntrancyKey key)
    {
        if (std::find(keys->begin(), keys->end(), key) != keys->end()) {
            co_return WriteBusy{};
        }
        const KeyHold hold(keys, key);
        try {
            auto running = action();
            if constexpr (std::is_void_v<T>) {
                co_await running;
                co_return WriteOk<void>{};
            } else {
                T value = co_await running;
                co_return WriteOk<T>{std::move(value)};
            }
        } catch (const ReadonlyModeException&) {
            co_return WriteReadonly{};
        } catch (...) {
            auto error = std::current_exception();
            auto stack = carriedStackTrace(error);
            co_return WriteFailure{error, stack ? std::move(*stack) : StackTrace::current()};
        }
    }

    std::shared_ptr<KeySet> m_activeKeys = std::make_shared<KeySet>();
};

}  // namespace sorvantik
