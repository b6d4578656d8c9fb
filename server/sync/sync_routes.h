#pragma once

#include "server/core/server_state.h"
#include "server/http/router.h"
#include "server/sync/sync_service.h"

namespace sorvantik::server {

// POST /sync/ and POST /sync/ws-ticket. The signal channel itself (/sync/ws) is a WebSocket and
// reaches the signal hub directly.
class SyncRoutes
{
public:
    SyncRoutes(ServerState& state, SyncService& sync);

    void install(Router& router);

private:
    QCoro::Task<HttpResponse> exchange(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> ticket(HttpRequest request, QStringList params);

    ServerState& m_state;
    SyncService& m_sync;
};

}  // namespace sorvantik::server
