/*
 * Links the reason a session ended with its wire name and with the login route. A refused token's
 * code becomes a reason in loginReasonOf, and loginLocation puts that reason's wire name into the
 * query. One table serves both naming directions.
 */
#include "packages/core/login_reason.h"

#include <array>
#include <utility>

namespace sorvantik {

namespace {

// Teardown records keep these names, so a renamed entry would no longer be recognised by
// loginReasonFromWire in text stored earlier.
constexpr std::array<std::pair<LoginReason, const char*>, 6> kWireNames{{
    {LoginReason::signedOut, "signed_out"},
    {LoginReason::revokedDevice, "revoked_device"},
    {LoginReason::revokedAll, "revoked_all"},
    {LoginReason::credentialsChanged, "credentials"},
    {LoginReason::sessionRevoked, "revoked"},
    {LoginReason::expired, "expired"},
}};

}  // namespace

QString wireName(LoginReason reason)
{
    for (const auto& [known, name] : kWireNames) {
        if (known == reason) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only by a reason that has no row in the table.
    return QStringLiteral("expired");
}

std::optional<LoginReason> loginReasonFromWire(QStringView name)
{
    for (const auto& [reason, known] : kWireNames) {
        if (name == QLatin1String(known)) {
            return reason;
        }
    }
    return std::nullopt;
}

LoginReason loginReasonOf(AuthFailureCode code)
{
    // Without a default, compilers can warn about a code that has no case; at run time it would
    // count as expired, like tokenInvalid.
    switch (code) {
    case AuthFailureCode::revokedDevice:
        return LoginReason::revokedDevice;
    case AuthFailureCode::revokedAll:
        return LoginReason::revokedAll;
    case AuthFailureCode::credentialsChanged:
        return LoginReason::credentialsChanged;
    case AuthFailureCode::sessionRevoked:
        return LoginReason::sessionRevoked;
    case AuthFailureCode::tokenInvalid:
        break;
    }
    return LoginReason::expired;
}

bool isRevocation(LoginReason reason)
{
    // A new reason counts as no revocation until it is named here.
    return reason == LoginReason::revokedDevice || reason == LoginReason::revokedAll
           || reason == LoginReason::credentialsChanged || reason == LoginReason::sessionRevoked;
}

QString loginLocation(LoginReason reason)
{
    // The wire names consist of lower-case letters and underscores, so they need no URL encoding.
    return QStringLiteral("/login?reason=") + wireName(reason);
}

}  // namespace sorvantik
