/*
 * Declares the handlers by which the harness drives single accounts. Each one takes the request
 * and the path parameters, works on the one ServerState given at construction, and yields its
 * response as a coroutine.
 */
#pragma once

#include "server/core/server_state.h"
#include "server/http/router.h"

namespace sorvantik::server {

// The harness's hold on accounts: create, inspect, change flags, revoke, expire, lock.
class AccountAdminRoutes
{
public:
    explicit AccountAdminRoutes(ServerState& state);

    void install(Router& router);

private:
    QCoro::Task<HttpResponse> create(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> show(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> patch(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> revoke(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> expire(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> lock(HttpRequest request, QStringList params);

    Account existing(const QString& id) const;

    // Held by reference: the state must outlive this object.
    ServerState& m_state;
};

}  // namespace sorvantik::server
