#pragma once

#include "app/core/observability/error_event.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// The last gate before an error report leaves the device. It keeps only listed fields, tags and
// contexts, drops every exception message and every user field but the id, masks e-mail
// addresses and single-quoted literals in every text it keeps, and drops events about the
// WebUntis proxy altogether. Nothing (no value) means: do not send.
std::optional<nlohmann::ordered_json> scrubJson(const nlohmann::ordered_json& event);

// The client's hook before sending: the scrubbed event, or nothing when it must not be sent,
// also when anything goes wrong while scrubbing.
std::optional<ErrorEvent> scrubEvent(const ErrorEvent& event, const EventHint& hint) noexcept;

}  // namespace sorvantik
