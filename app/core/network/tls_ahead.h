#pragma once

namespace sorvantik {

// The TLS library's one-time set-up (Qt's backend loaded, its default configuration made, the
// system's certificate folders looked at), started on a worker thread, once per process. Left to
// the first connection, it held the main thread for several milliseconds inside a sign-in.
void prepareTlsAhead();

}  // namespace sorvantik
