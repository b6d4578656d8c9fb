#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace sorvantik::server {

// What one listener lets a peer cost it before anything is handled, and whom it takes a peer for.
struct ListenerLimits
{
    // Request line and headers together; beyond it 431.
    qsizetype headLimit = 64 * 1024;
    // Bodies above it get 413 (an announced length before any of the body is read). Asked per
    // request: the harness may change it at run time.
    std::function<qint64()> bodyLimit = [] { return qint64(12'000'000); };
    // A request not whole this long after its first byte is closed (408).
    std::chrono::milliseconds requestTimeout{30'000};
    // A connection without a request this long is closed.
    std::chrono::milliseconds idleTimeout{60'000};
    // Connections beyond this many get 503 with Retry-After and are closed at once.
    int maxConnections = 1024;
    // Behind a TLS proxy every peer is the proxy: the client's address is the last entry the proxy
    // added to X-Forwarded-For. Never trusted otherwise.
    bool trustForwardedFor = false;
};

}  // namespace sorvantik::server
