#pragma once

#include "packages/core/async/async_value.h"
#include "packages/injection/typed_element.h"

#include <optional>
#include <utility>

namespace sorvantik {

// The element of a provider whose value arrives later (a stream's events, a task's result):
// loading (with the previous value on a rebuild) until the first event. Events that arrive while
// the build still runs (a replaying stream, a task that finished at once) become the build's
// own result instead of a separate change.
template<typename T>
class AsyncElement : public TypedElement<AsyncValue<T>>
{
protected:
    using Value = AsyncValue<T>;

    // Starts the build: remembers where a reload comes from.
    void beginAsyncBuild()
    {
        m_early.reset();
        m_previous = this->current() ? *this->current() : Value::loading();
    }

    // Ends the build with the early event, or loading.
    void finishAsyncBuild()
    {
        this->storeBuilt(m_early ? *m_early : Value::loading().copyWithPrevious(m_previous));
        m_early.reset();
    }

    // The build itself threw before it produced its source.
    void failAsyncBuild(std::exception_ptr error)
    {
        StackTrace stack = carriedStackTrace(error).value_or(StackTrace());
        this->storeBuilt(Value::error(std::move(error), std::move(stack)).copyWithPrevious(m_previous));
        m_early.reset();
    }

    void deliverData(const T& value) { deliver(Value::data(value)); }

    void deliverError(std::exception_ptr error)
    {
        StackTrace stack = carriedStackTrace(error).value_or(StackTrace());
        deliver(Value::error(std::move(error), std::move(stack)).copyWithPrevious(latest()));
    }

private:
    Value latest() const
    {
        if (this->isBuilding()) {
            return m_early ? *m_early : m_previous;
        }
        return this->current() ? *this->current() : Value::loading();
    }

    void deliver(Value value)
    {
        if (this->isBuilding()) {
            m_early = std::move(value);
        } else {
            this->storeChanged(std::move(value));
        }
    }

    std::optional<Value> m_early;
    Value m_previous = Value::loading();
};

}  // namespace sorvantik
