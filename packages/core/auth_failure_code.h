#pragma once

namespace sorvantik {

// Why the server ended a session.
enum class AuthFailureCode { revokedDevice, revokedAll, credentialsChanged, sessionRevoked, tokenInvalid };

}  // namespace sorvantik
