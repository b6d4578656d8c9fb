#pragma once

namespace sorvantik {

// Why a whole exchange with the server failed, in the terms the teacher can act on: the server
// was not reached, it answered with an error or nonsense, the device's storage is full, or
// something else went wrong.
enum class SyncFailure { unreachable, serverError, storageFull, other };

}  // namespace sorvantik
