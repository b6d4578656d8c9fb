#pragma once

#include "packages/core/app_error.h"

#include <optional>
#include <utility>

namespace sorvantik {

// One slot of a companion: a value that is present (and then written) or absent (and then left
// out). For a nullable column T is std::optional: Value<std::optional<X>>(std::nullopt) writes NULL.
template<typename T>
class Value
{
public:
    Value() = default;  // absent
    Value(T value)
        : m_value(std::move(value))
    {
    }
    static Value absent() { return Value(); }

    bool present() const noexcept { return m_value.has_value(); }
    const T& value() const
    {
        if (!m_value) {
            throw StateError(QStringLiteral("Der Wert ist nicht gesetzt."));
        }
        return *m_value;
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::optional<T> m_value;
};

}  // namespace sorvantik
