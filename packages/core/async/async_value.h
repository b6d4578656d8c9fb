#pragma once

#include "packages/core/app_error.h"
#include "packages/core/stack_trace.h"

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace sorvantik {

// The state of an asynchronous source as a screen sees it: loading, data, or error. A reload
// keeps the previous value (and a failure after data keeps it too), so a screen can go on
// showing what it had while it waits.
template<typename T>
class AsyncValue
{
public:
    static AsyncValue loading() { return AsyncValue(Kind::loading); }

    static AsyncValue data(T value)
    {
        AsyncValue result(Kind::data);
        result.m_value.emplace(std::move(value));
        return result;
    }

    static AsyncValue error(std::exception_ptr error, StackTrace stack = {})
    {
        AsyncValue result(Kind::error);
        result.m_error = std::move(error);
        result.m_stack = std::move(stack);
        return result;
    }

    // A loading or error state that carries the value (and a loading state also the error) of
    // the state it replaces. A data state is returned unchanged.
    AsyncValue copyWithPrevious(const AsyncValue& previous) const
    {
        AsyncValue result = *this;
        if (m_kind == Kind::data) {
            return result;
        }
        if (!result.m_value && previous.m_value) {
            result.m_value = previous.m_value;
        }
        if (m_kind == Kind::loading && !result.m_error && previous.m_error) {
            result.m_error = previous.m_error;
            result.m_stack = previous.m_stack;
        }
        return result;
    }

    bool isLoading() const noexcept { return m_kind == Kind::loading; }
    bool hasValue() const noexcept { return m_value.has_value(); }
    bool hasError() const noexcept { return m_error != nullptr; }
    // A reload (or refresh) still showing the value it had.
    bool isReloading() const noexcept { return isLoading() && hasValue(); }

    // The current value, or the previous one while loading or failed; null when there is none.
    const T* valueOrNull() const noexcept { return m_value ? &*m_value : nullptr; }

    // The value; rethrows the error when there is none, and fails while still loading without one.
    const T& requireValue() const
    {
        if (m_value) {
            return *m_value;
        }
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        throw StateError(QStringLiteral("AsyncValue hat noch keinen Wert"));
    }

    std::exception_ptr error() const noexcept { return m_error; }
    const StackTrace& stackTrace() const noexcept { return m_stack; }

    // Calls exactly one of the three: error wins over loading, loading over data.
    template<typename OnData, typename OnError, typename OnLoading>
    auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const
    {
        if (m_kind == Kind::error) {
            return onError(m_error, m_stack);
        }
        if (m_kind == Kind::loading) {
            return onLoading();
        }
        return onData(*m_value);
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires std::equality_comparable<T>
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value && a.m_error == b.m_error && a.m_stack == b.m_stack;
    }

private:
    enum class Kind { loading, data, error };

    explicit AsyncValue(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    StackTrace m_stack;
};

}  // namespace sorvantik
