#pragma once

#include "app/core/network/sync_api.h"
#include "packages/sync/connectivity/sync_connectivity_manager.h"

#include <memory>

namespace sorvantik {

// The ticket call of the real-time channel as an answer, never an exception: 401/403 (the session
// teardown has heard it already) is refused, a 429 names its wait, anything else failed.
QCoro::Task<SyncTicketAnswer> fetchSyncTicket(std::shared_ptr<SyncApi> api);

}  // namespace sorvantik
