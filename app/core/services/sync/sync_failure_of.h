#pragma once

#include "packages/sync/sync_failure.h"

#include <exception>

namespace sorvantik {

// What a failed round's cause means for the teacher: the transport failed (unreachable), the
// server answered with a status or body the exchange cannot use (server error), SQLite found the
// disk full (storage full), anything else (other).
SyncFailure syncFailureOf(const std::exception_ptr& cause) noexcept;

}  // namespace sorvantik
