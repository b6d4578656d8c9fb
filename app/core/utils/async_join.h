#pragma once

#include "packages/core/async/async_value.h"
#include "packages/core/stack_trace.h"

#include <QHashFunctions>
#include <QList>

#include <exception>
#include <optional>
#include <variant>

namespace sorvantik {

// The state of an asynchronous source without its value, so that a screen waiting for several
// sources rebuilds only when one of them changes state.
struct AsyncGate
{
    bool loading = false;
    bool hasValue = false;
    bool hasError = false;
    std::exception_ptr error;
    StackTrace stackTrace;

    template<typename T>
    static AsyncGate of(const AsyncValue<T>& value)
    {
        return AsyncGate{value.isLoading(), value.hasValue(), value.hasError(), value.error(), value.stackTrace()};
    }

    friend bool operator==(const AsyncGate&, const AsyncGate&) = default;
};

size_t qHash(const AsyncGate& gate, size_t seed = 0) noexcept;

template<typename T>
AsyncGate gate(const AsyncValue<T>& value)
{
    return AsyncGate::of(value);
}

// What holds a screen back: the first error in list order (with its stack, or the stack of this
// call when it has none), else loading while any source has no value yet, else nothing. A source
// reloading while it still has a value does not hold the screen back.
std::optional<AsyncValue<std::monostate>> joinAsyncGate(const QList<AsyncGate>& gates);

// One list of a keyed source together with the source's state.
template<typename E>
struct AsyncSlice
{
    AsyncGate gate;
    QList<E> items;

    friend bool operator==(const AsyncSlice&, const AsyncSlice&) = default;
};

template<typename E>
size_t qHash(const AsyncSlice<E>& slice, size_t seed = 0)
{
    return qHashMulti(seed, slice.gate, qHashRange(slice.items.begin(), slice.items.end()));
}

// The list under the key in the current value (or the previous one while reloading or failed);
// empty when there is no value or no such key. Map is a QMap or QHash of QLists.
template<typename Map, typename Key>
AsyncSlice<typename Map::mapped_type::value_type> sliceOf(const AsyncValue<Map>& value, const Key& key)
{
    AsyncSlice<typename Map::mapped_type::value_type> slice{AsyncGate::of(value), {}};
    if (const Map* map = value.valueOrNull()) {
        slice.items = map->value(key);
    }
    return slice;
}

// The value to show: the data, or the previous value while loading or failed, else the fallback.
template<typename T>
T displayOr(const AsyncValue<T>& value, T fallback)
{
    if (const T* current = value.valueOrNull()) {
        return *current;
    }
    return fallback;
}

}  // namespace sorvantik
