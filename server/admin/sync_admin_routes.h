#pragma once

#include "server/core/server_state.h"
#include "server/http/router.h"
#include "server/sync/sync_service.h"

namespace sorvantik::server {

// The harness's hold on the synchronisation: writes of another device, raw rows, inspection,
// inbox entries, forced rejects, snapshots, restores, epochs, the horizon and the signal channels.
class SyncAdminRoutes
{
public:
    SyncAdminRoutes(ServerState& state, SyncService& sync);

    void install(Router& router);

private:
    QCoro::Task<HttpResponse> writeRecord(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> records(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> writeRaw(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> conflicts(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> addConflicts(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> counters(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> reject(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> snapshot(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> restore(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> epoch(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> horizon(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> channels(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> signalChannels(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> sendToChannels(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> closeChannels(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> muteChannels(HttpRequest request, QStringList params);

    // The account of the path; HttpFailure 404 "unknown_account" when there is none.
    QString accountOf(const QStringList& params) const;

    ServerState& m_state;
    SyncService& m_sync;
};

}  // namespace sorvantik::server
