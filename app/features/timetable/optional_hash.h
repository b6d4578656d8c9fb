#pragma once

#include <QHashFunctions>

#include <optional>

namespace sorvantik {

// The hash of an optional field of the week's values: the value's, or a fixed mark for none.
template<typename T>
size_t optionalHash(const std::optional<T>& value, size_t seed = 0)
{
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9u;
}

}  // namespace sorvantik
