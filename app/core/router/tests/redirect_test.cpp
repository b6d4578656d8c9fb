/*
 * Checks the redirect rules as a table: a set of inputs and a location go in, and either a new
 * location or "stay" comes out. The rows are grouped by rule number, and rows that meet the
 * conditions of several rules at once fix which rule wins. One parameterised test runs them all,
 * and a separate test covers the path helpers that tell a route from one that merely starts with
 * the same letters.
 */
#include "app/core/router/redirect.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Shorthands for the input sets of the table.
constexpr RedirectInputs kSignedOut{};
// The flags not named keep their defaults, which the table takes to mean no fault, no lock and no
// teardown.
constexpr RedirectInputs kReady{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};
// Lacks only the recovery check, so a redirect to "/recovery-check" can come from nothing else.
constexpr RedirectInputs kUnverified{.onboarded = true, .sessionOpen = true};
constexpr RedirectInputs kNotOnboarded{.recoveryVerified = true, .sessionOpen = true};
// Neither verified nor onboarded, which shows the order of the two rules: "/dashboard" leads to
// "/recovery-check", not to "/onboarding".
constexpr RedirectInputs kFresh{.sessionOpen = true};

// Works on a copy, so the shared constants stay as they are. All three flags are overwritten,
// including a teardown already set in the argument; onboarding, verification and session are kept.
constexpr RedirectInputs with(RedirectInputs inputs, bool fault, bool locked, bool teardown = false)
{
    inputs.databaseFault = fault;
    inputs.deviceLocked = locked;
    inputs.teardownBegun = teardown;
    return inputs;
}

struct RedirectCase
{
    // Becomes part of the test's name, so it must be unique within the table and consist of ASCII
    // letters, digits and underscores only, as GoogleTest demands.
    const char* name;
    RedirectInputs inputs;
    const char* location;
    const char* expected;  // null: stay
};

class RedirectTable : public ::testing::TestWithParam<RedirectCase>
{
};

// Staying is expected as an empty optional. A result that names the current location again would
// fail such a row, because to a caller that is a redirect and could repeat without end.
TEST_P(RedirectTable, DecidesAsTheRulesSay)
{
    const RedirectCase& row = GetParam();
    const std::optional<QString> result = resolveRedirect(row.inputs, QString::fromUtf8(row.location));
    if (row.expected == nullptr) {
        // On failure the message adds the location that was returned although none was expected;
        // for an empty result it adds nothing.
        EXPECT_EQ(result, std::nullopt) << row.name << ": " << result.value_or(QString()).toStdString();
    } else {
        EXPECT_EQ(result, QString::fromUtf8(row.expected)) << row.name;
    }
}

// A row checks a single decision, not where a chain of redirects ends. Signed in but locked at
// "/schema-wall" gives "/dashboard", although the lock forbids that page too; only the next
// decision, made for "/dashboard", leads on to "/lock". When adding a rule, also add rows where it
// competes with its neighbours, as faultLockedLock does for fault against lock, and rows for a
// query, a child path and a lookalike such as "/web-logins".
const RedirectCase kCases[] = {
    // 1: a database fault allows nothing but the wall, signed in or not, locked or not.
    {"faultSignedInDashboard", with(kReady, true, false), "/dashboard", "/schema-wall"},
    {"faultSignedOutLogin", with(kSignedOut, true, false), "/login", "/schema-wall"},
    {"faultLockedLock", with(kReady, true, true), "/lock", "/schema-wall"},
    {"faultAtWallStays", with(kReady, true, true), "/schema-wall", nullptr},
    {"faultAtWallWithQueryStays", with(kSignedOut, true, false), "/schema-wall?x=1", nullptr},
    {"faultBelowWallIsNotTheWall", with(kSignedOut, true, false), "/schema-wall/x", "/schema-wall"},
    // 2: fault cleared on the wall.
    {"wallSignedInToDashboard", kReady, "/schema-wall", "/dashboard"},
    {"wallSignedInLockedToDashboard", with(kReady, false, true), "/schema-wall", "/dashboard"},
    {"wallSignedOutToLogin", kSignedOut, "/schema-wall", "/login"},
    {"wallSignedOutLockedToLock", with(kSignedOut, false, true), "/schema-wall", "/lock"},
    // 3: locked allows nothing but the lock screen.
    {"lockedSeatingPlan", with(kReady, false, true), "/dashboard/seating-plan", "/lock"},
    {"lockedLogin", with(kSignedOut, false, true), "/login", "/lock"},
    {"lockedAtLockStays", with(kReady, false, true), "/lock", nullptr},
    {"lockedAtLockWithQueryStays", with(kReady, false, true), "/lock?x=1", nullptr},
    // 4: unlocked on the lock screen.
    {"lockSignedInToDashboard", kReady, "/lock", "/dashboard"},
    {"lockSignedOutToLogin", kSignedOut, "/lock", "/login"},
    // 5.1: recovery not verified.
    {"unverifiedDashboard", kUnverified, "/dashboard", "/recovery-check"},
    {"unverifiedLogin", kUnverified, "/login", "/recovery-check"},
    {"unverifiedRecoveryStays", kUnverified, "/recovery", nullptr},
    {"unverifiedBelowRecoveryStays", kUnverified, "/recovery/words", nullptr},
    {"unverifiedCheckStays", kUnverified, "/recovery-check", nullptr},
    {"unverifiedCheckWithQueryStays", kUnverified, "/recovery-check?from=login", nullptr},
    // "Begins with" reads the whole location: a longer path starting with the check passes too.
    {"unverifiedCheckPrefixStays", kUnverified, "/recovery-checkup", nullptr},
    {"unverifiedRotation", kUnverified, "/recovery-rotation", "/recovery-check"},
    {"unverifiedNotOnboardedDashboard", kFresh, "/dashboard", "/recovery-check"},
    // 5.2: verified on the check.
    {"verifiedCheckOnboardedToDashboard", kReady, "/recovery-check", "/dashboard"},
    {"verifiedCheckWithQueryToDashboard", kReady, "/recovery-check?x=1", "/dashboard"},
    {"verifiedCheckNotOnboardedToOnboarding", kNotOnboarded, "/recovery-check", "/onboarding"},
    // 5.3: not onboarded.
    {"notOnboardedDashboard", kNotOnboarded, "/dashboard", "/onboarding"},
    {"notOnboardedLogin", kNotOnboarded, "/login", "/onboarding"},
    {"notOnboardedOnboardingStays", kNotOnboarded, "/onboarding", nullptr},
    {"notOnboardedOnboardingBelowStays", kNotOnboarded, "/onboarding/step", nullptr},
    {"notOnboardedRecoveryStays", kNotOnboarded, "/recovery", nullptr},
    {"notOnboardedRotation", kNotOnboarded, "/recovery-rotation", "/onboarding"},
    // 5.4: onboarded.
    {"readyLogin", kReady, "/login", "/dashboard"},
    {"readyLoginWithReason", kReady, "/login?reason=signed_out", "/dashboard"},
    {"readyForgotPassword", kReady, "/forgot-password", "/dashboard"},
    {"readyBelowForgotPassword", kReady, "/forgot-password/mail", "/dashboard"},
    {"readyForgotPasswordLookalikeStays", kReady, "/forgot-passwords", nullptr},
    // 5.5: otherwise stay.
    {"readyDashboardStays", kReady, "/dashboard", nullptr},
    {"readySubRouteStays", kReady, "/dashboard/quick-grading", nullptr},
    {"readyWebLoginStays", kReady, "/web-login", nullptr},
    {"readyCryptoBootstrapStays", kReady, "/crypto-bootstrap", nullptr},
    {"readyRotationStays", kReady, "/recovery-rotation", nullptr},
    {"readyUnknownStays", kReady, "/nowhere", nullptr},
    // 6: not signed in.
    {"signedOutDashboard", kSignedOut, "/dashboard", "/login"},
    {"signedOutCheck", kSignedOut, "/recovery-check", "/login"},
    {"signedOutOnboarding", kSignedOut, "/onboarding", "/login"},
    {"signedOutRoot", kSignedOut, "/", "/login"},
    {"signedOutRecoveryStays", kSignedOut, "/recovery", nullptr},
    {"signedOutBelowRecoveryStays", kSignedOut, "/recovery/x", nullptr},
    {"signedOutForgotPasswordStays", kSignedOut, "/forgot-password", nullptr},
    {"signedOutBelowForgotPasswordStays", kSignedOut, "/forgot-password/code", nullptr},
    {"signedOutCryptoBootstrapStays", kSignedOut, "/crypto-bootstrap", nullptr},
    {"signedOutWebLoginStays", kSignedOut, "/web-login", nullptr},
    {"signedOutWebLoginQueryStays", kSignedOut, "/web-login?sid=1", nullptr},
    {"signedOutWebLoginLookalike", kSignedOut, "/web-logins", "/login"},
    // 7: the login itself.
    {"signedOutLoginStays", kSignedOut, "/login", nullptr},
    {"signedOutLoginWithReasonStays", kSignedOut, "/login?reason=expired", nullptr},
    // A session whose teardown has begun counts as signed out.
    {"teardownDashboard", with(kReady, false, false, true), "/dashboard", "/login"},
    {"teardownLoginStays", with(kReady, false, false, true), "/login", nullptr},
    {"teardownWall", with(kReady, false, false, true), "/schema-wall", "/login"},
    {"teardownLock", with(kReady, false, false, true), "/lock", "/login"},
    // Preferences alone without a session count for nothing.
    {"verifiedOnboardedWithoutSession", {.onboarded = true, .recoveryVerified = true}, "/dashboard", "/login"},
};

// The generator replaces the default numeric suffix with the row's name, so a single row can be
// picked with a test filter, for example by "faultAtWallStays".
INSTANTIATE_TEST_SUITE_P(Rules, RedirectTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The boundary after the prefix matters to the table above. If "/recovery-rotation" counted as
// below "/recovery", a user who is not onboarded would stay there instead of being sent to
// "/onboarding", and a signed-out one could stay at "/recovery-check".
TEST(RedirectTest, PathAndPrefixHelpers)
{
    EXPECT_EQ(pathOf(QStringLiteral("/login?reason=x")), QStringLiteral("/login"));
    EXPECT_EQ(pathOf(QStringLiteral("/login")), QStringLiteral("/login"));
    EXPECT_TRUE(isAtOrBelow(QStringLiteral("/recovery"), QStringLiteral("/recovery")));
    EXPECT_TRUE(isAtOrBelow(QStringLiteral("/recovery/a/b"), QStringLiteral("/recovery")));
    EXPECT_FALSE(isAtOrBelow(QStringLiteral("/recovery-check"), QStringLiteral("/recovery")));
}

}  // namespace
}  // namespace sorvantik
