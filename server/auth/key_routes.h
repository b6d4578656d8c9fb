#pragma once

#include "server/core/server_state.h"
#include "server/http/router.h"

namespace sorvantik::server {

// Everything that touches the account's keys: recovery with the twelve words, the checks of
// words and password, the first key set-up and the password change.
class KeyRoutes
{
public:
    explicit KeyRoutes(ServerState& state);

    void install(Router& router);

private:
    QCoro::Task<HttpResponse> recoveryVerify(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> recoveryReset(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> recoveryCheck(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> recoveryRotate(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> reauthCheck(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> cryptoBootstrap(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> changePassword(HttpRequest request, QStringList params);

    // Checks a key against a verifier in the account's bucket: 429 while locked, 422 (counted)
    // when it does not match.
    void requireKey(const Account& account, const std::optional<QString>& verifier, const QString& key,
                    AttemptBucket bucket, int failureStatus, const QString& failureDetail);

    ServerState& m_state;
};

}  // namespace sorvantik::server
