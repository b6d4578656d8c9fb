#pragma once

namespace sorvantik {

// libsodium must be initialised once before its first use; safe to call from any thread.
void ensureSodium();

}  // namespace sorvantik
