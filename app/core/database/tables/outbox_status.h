#pragma once

#include "app/core/database/converters/enum_name_converter.h"

#include <array>
#include <string_view>

namespace sorvantik {

// The state of an outbox entry, stored by its name in sync_mutations_log.status.
enum class OutboxStatus {
    pending,      // captured, not yet rejected
    failed,       // rejected; due again from its retry instant
    quarantined,  // rejected for the third time; sent again only after re-arming
};

template<>
struct EnumNames<OutboxStatus>
{
    static constexpr std::array<std::string_view, 3> names{"pending", "failed", "quarantined"};
};

}  // namespace sorvantik
