#pragma once

#include "server/store/server_store.h"

#include <QtGlobal>

namespace sorvantik::server {

// How long a revoked session outlives its expiry: a device that comes back within it still hears
// why it was signed out (and wipes its keys on a revoked device), instead of only "expired".
inline constexpr qint64 kRevokedSessionKeepMs = 90LL * 24 * 3600 * 1000;

// Deletes what can no longer be used: expired sessions (revoked ones kRevokedSessionKeepMs
// later), used or expired signal tickets, expired recovery tokens, failures that left the
// rate-limit window and ended locks. Gives the number of rows deleted.
int sweepExpired(ServerStore& store, qint64 nowMs, qint64 attemptWindowMs);

}  // namespace sorvantik::server
