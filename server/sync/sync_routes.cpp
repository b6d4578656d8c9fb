/*
 * Binds the two sync POST paths to handlers that authenticate the caller before anything else. The
 * exchange then hands the body to SyncService; the ticket handler issues a ticket tied to the
 * caller's account and session.
 */
#include "server/sync/sync_routes.h"

#include "server/auth/bearer_gate.h"

namespace sorvantik::server {

SyncRoutes::SyncRoutes(ServerState& state, SyncService& sync)
    : m_state(state)
    , m_sync(sync)
{
}

void SyncRoutes::install(Router& router)
{
    router.add(QStringLiteral("POST"), QStringLiteral("/sync/"), bound(this, &SyncRoutes::exchange));
    router.add(QStringLiteral("POST"), QStringLiteral("/sync/ws-ticket"), bound(this, &SyncRoutes::ticket));
}

QCoro::Task<HttpResponse> SyncRoutes::exchange(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    co_return m_sync.exchange(caller, request.body);
}

QCoro::Task<HttpResponse> SyncRoutes::ticket(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    // The lifetime is read from the settings at each request: 30 seconds would add 30000 to the
    // clock's milliseconds.
    const qint64 expiresMs = m_state.clock.now().epochMillis() + m_sync.settings().ticketTtlSeconds * 1000;
    const QString ticket = m_state.tickets.issue(caller.account.id, caller.session.id, expiresMs);
    co_return HttpResponse::json(200, {{"ticket", ticket.toStdString()}});
}

}  // namespace sorvantik::server
