#pragma once

#include "server/core/server_state.h"
#include "server/http/router.h"

namespace sorvantik::server {

// The account's status, onboarding, encryption check and consent to the legal texts.
class AccountRoutes
{
public:
    explicit AccountRoutes(ServerState& state);

    void install(Router& router);

private:
    QCoro::Task<HttpResponse> status(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> completeOnboarding(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> encryptionCheck(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> consent(HttpRequest request, QStringList params);

    ServerState& m_state;
};

}  // namespace sorvantik::server
