#pragma once

#include "packages/core/auth_failure_code.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace sorvantik {

// Why the login screen is shown after a session ended; its wire name is the "reason" of "/login"
// and the reason a teardown record keeps.
enum class LoginReason { signedOut, revokedDevice, revokedAll, credentialsChanged, sessionRevoked, expired };

// "signed_out", "revoked_device", "revoked_all", "credentials", "revoked", "expired".
QString wireName(LoginReason reason);
// None for an unknown name.
std::optional<LoginReason> loginReasonFromWire(QStringView name);
// The reason for a token the server refused.
LoginReason loginReasonOf(AuthFailureCode code);
// The server ended the sign-in (not the teacher, not the clock).
bool isRevocation(LoginReason reason);
// "/login?reason=<wire name>".
QString loginLocation(LoginReason reason);

}  // namespace sorvantik
