#include "server/auth/bearer_gate.h"

#include "server/http/http_failure.h"

namespace sorvantik::server {

Caller authenticate(const ServerState& state, const HttpRequest& request)
{
    const HttpFailure invalid(401, QStringLiteral("token_invalid"));
    const auto claims = state.tokens.read(request.bearerToken());
    if (!claims) {
        throw invalid;
    }
    const auto session = state.sessions.byId(claims->sid);
    if (!session || session->accountId != claims->sub) {
        throw invalid;
    }
    if (session->revokedDetail) {
        throw HttpFailure(401, *session->revokedDetail);
    }
    const Instant now = state.clock.now();
    if (session->expiresMs <= now.epochMillis() || claims->exp <= now.epochSeconds()) {
        throw HttpFailure(401, QStringLiteral("token_expired"));
    }
    auto account = state.accounts.byId(session->accountId);
    if (!account) {
        throw invalid;
    }
    if (account->disabled) {
        throw HttpFailure(403, QStringLiteral("account_disabled"));
    }
    return Caller{std::move(*account), *session};
}

std::optional<Session> sessionOf(const ServerState& state, const HttpRequest& request)
{
    const auto claims = state.tokens.read(request.bearerToken());
    return claims ? state.sessions.byId(claims->sid) : std::nullopt;
}

}  // namespace sorvantik::server
