/*
 * Declares the sign-in handlers and the install call that binds them to the router.
 */
#pragma once

#include "server/auth/web_login_relay.h"
#include "server/core/server_state.h"
#include "server/http/router.h"

namespace sorvantik::server {

// Salts, sign-in, sign-out, web sessions and the web-login hand-over.
class SignInRoutes
{
public:
    SignInRoutes(ServerState& state, WebLoginRelay& relay);

    // The routes are bound to this object, so it must live as long as the router may call them.
    void install(Router& router);

private:
    QCoro::Task<HttpResponse> salts(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> login(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> logout(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> spawn(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> submitWebLogin(HttpRequest request, QStringList params);

    // Both are borrowed, not owned, and must outlive this object.
    ServerState& m_state;
    WebLoginRelay& m_relay;
};

}  // namespace sorvantik::server
