/*
 * Turns a request's bearer token into the account and session behind it. authenticate reads the
 * claims, loads the session row with its account, then tests revocation, expiry and the disabled
 * flag in that order, so the first test that fails decides the answer. sessionOf stops after the
 * lookup.
 */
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
    auto found = state.sessions.withAccount(claims->sid);
    if (!found || found->session.accountId != claims->sub) {
        throw invalid;
    }
    const Session& session = found->session;
    if (session.revokedDetail) {
        throw HttpFailure(401, *session.revokedDetail);
    }
    const Instant now = state.clock.now();
    // Token and session each carry an end; the earlier one counts, and the exact moment of expiry
    // is already refused.
    if (session.expiresMs <= now.epochMillis() || claims->exp <= now.epochSeconds()) {
        throw HttpFailure(401, QStringLiteral("token_expired"));
    }
    if (!found->account) {
        throw invalid;
    }
    if (found->account->disabled) {
        throw HttpFailure(403, QStringLiteral("account_disabled"));
    }
    return Caller{std::move(*found->account), session};
}

std::optional<Session> sessionOf(const ServerState& state, const HttpRequest& request)
{
    const auto claims = state.tokens.read(request.bearerToken());
    return claims ? state.sessions.byId(claims->sid) : std::nullopt;
}

}  // namespace sorvantik::server
