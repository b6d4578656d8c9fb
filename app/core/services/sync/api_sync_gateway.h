#pragma once

#include "app/core/network/sync_api.h"
#include "packages/sync/sync_gateway.h"

#include <memory>

namespace sorvantik {

// The engine's gateway over the sync endpoint: every answer becomes one outcome value; a failure
// of the connection or its deadline throws SyncTransportFailure; every other error (an unexpected
// status, a malformed 200) passes through unchanged.
class ApiSyncGateway final : public SyncGateway
{
public:
    explicit ApiSyncGateway(std::shared_ptr<SyncApi> api);

    QCoro::Task<SyncPushOutcome> push(SyncRequest request) override;

private:
    std::shared_ptr<SyncApi> m_api;
};

}  // namespace sorvantik
