/*
 * Checks the chain from a server refusal through LoginReason to the word in the login address, and
 * back. Each row runs both directions, so a word that is written but not read again fails.
 */
#include "packages/core/login_reason.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(LoginReason, TheServersRefusalsAndTheirWireNamesMatchWhatTheLoginScreenReads)
{
    struct Case
    {
        AuthFailureCode code;
        LoginReason reason;
        const char* wire;
        // True where access was withdrawn; an expired token or the user's own sign-out is not a
        // revocation.
        bool revocation;
    };
    const Case cases[] = {
        {AuthFailureCode::revokedDevice, LoginReason::revokedDevice, "revoked_device", true},
        {AuthFailureCode::revokedAll, LoginReason::revokedAll, "revoked_all", true},
        {AuthFailureCode::credentialsChanged, LoginReason::credentialsChanged, "credentials", true},
        {AuthFailureCode::sessionRevoked, LoginReason::sessionRevoked, "revoked", true},
        {AuthFailureCode::tokenInvalid, LoginReason::expired, "expired", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(loginReasonOf(c.code), c.reason);
        EXPECT_EQ(wireName(c.reason), QString::fromLatin1(c.wire));
        EXPECT_EQ(loginReasonFromWire(QString::fromLatin1(c.wire)), c.reason);
        EXPECT_EQ(isRevocation(c.reason), c.revocation);
    }
    EXPECT_EQ(loginLocation(LoginReason::signedOut), QStringLiteral("/login?reason=signed_out"));
    EXPECT_FALSE(isRevocation(LoginReason::signedOut));
    // Wire names match by exact case, and an unknown or empty one gives no reason instead of a
    // default.
    EXPECT_EQ(loginReasonFromWire(u"Revoked"), std::nullopt);
    EXPECT_EQ(loginReasonFromWire(u""), std::nullopt);
}

}  // namespace
}  // namespace sorvantik
