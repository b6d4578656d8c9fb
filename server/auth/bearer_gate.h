#pragma once

#include "server/core/server_state.h"
#include "server/http/http_request.h"

#include <optional>

namespace sorvantik::server {

// The account and session behind a valid bearer token.
struct Caller
{
    Account account;
    Session session;
};

// Checks the bearer token and its session row. Throws HttpFailure: 401 "token_invalid" (no,
// malformed or foreign token), 401 with the stored detail (revoked session), 401
// "token_expired", 403 "account_disabled".
Caller authenticate(const ServerState& state, const HttpRequest& request);

// The session a request names, without judging it: for matching fault rules and the log.
std::optional<Session> sessionOf(const ServerState& state, const HttpRequest& request);

}  // namespace sorvantik::server
