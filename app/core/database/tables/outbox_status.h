/*
 * Gives OutboxStatus its texts; the outbox table repeats 'pending' in its default and index, so
 * change them together.
 */
#pragma once

#include "packages/schema/enum_name_converter.h"
#include "packages/sync/outbox/outbox_status.h"

#include <array>
#include <string_view>

namespace sorvantik {

template<>
struct EnumNames<OutboxStatus>
{
    static constexpr std::array<std::string_view, 3> names{"pending", "failed", "quarantined"};
};

}  // namespace sorvantik
