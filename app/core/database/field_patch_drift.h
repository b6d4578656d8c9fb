#pragma once

#include "packages/core/field_patch.h"
#include "packages/schema/value.h"

#include <optional>
#include <type_traits>

namespace sorvantik {

// A field patch as the value of a nullable column: set gives the encoded value, clear gives NULL,
// keep leaves the column out of the update.
template<typename T, typename Encode>
auto toColumn(const FieldPatch<T>& patch, Encode encode)
    -> Value<std::optional<std::invoke_result_t<Encode&, const T&>>>
{
    using Stored = std::invoke_result_t<Encode&, const T&>;
    if (patch.isSet()) {
        return std::optional<Stored>(encode(patch.value()));
    }
    if (patch.isClear()) {
        return std::optional<Stored>();
    }
    return {};
}

}  // namespace sorvantik
