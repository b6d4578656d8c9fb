/*
 * Decides by a fixed order of checks where a navigation may go: database fault first, then device
 * lock, then the steps of a signed-in user, and last the pages open without a session. The first
 * check that applies wins, and each forced page lets itself stand so that it is not redirected to
 * itself.
 */
#include "app/core/router/redirect.h"

#include <array>

namespace sorvantik {

QString pathOf(const QString& location)
{
    const auto query = location.indexOf(u'?');
    return query < 0 ? location : location.left(query);
}

bool isAtOrBelow(const QString& path, const QString& prefix)
{
    return path == prefix || path.startsWith(prefix + u'/');
}

std::optional<QString> resolveRedirect(const RedirectInputs& inputs, const QString& location)
{
    const QString path = pathOf(location);
    const QString wall = QStringLiteral("/schema-wall");
    const QString lock = QStringLiteral("/lock");
    const QString dashboard = QStringLiteral("/dashboard");
    const QString recovery = QStringLiteral("/recovery");
    const QString recoveryCheck = QStringLiteral("/recovery-check");
    const QString onboarding = QStringLiteral("/onboarding");
    const QString login = QStringLiteral("/login");
    const QString forgotPassword = QStringLiteral("/forgot-password");
    // Once teardown has begun the user counts as signed out, even while the session is still open.
    const bool signedIn = inputs.sessionOpen && !inputs.teardownBegun;
    const auto go = [&](const QString& target) -> std::optional<QString> { return target; };
    const std::optional<QString> stay;

    if (inputs.databaseFault) {
        return path == wall ? stay : go(wall);
    }
    // The wall is left as soon as the fault is gone. Without a session this check is skipped, and
    // the path ends at the login below.
    if (path == wall && signedIn) {
        return go(dashboard);
    }
    if (inputs.deviceLocked) {
        return path == lock ? stay : go(lock);
    }
    if (path == lock && signedIn) {
        return go(dashboard);
    }
    if (signedIn) {
        const bool inRecovery = isAtOrBelow(path, recovery);
        const bool atCheck = location.startsWith(recoveryCheck);
        if (!inputs.recoveryVerified && !inRecovery && !atCheck) {
            return go(recoveryCheck);
        }
        // With recovery verified the check page has no further use: it leads to the dashboard, or
        // to onboarding if that is still to be done.
        if (inputs.recoveryVerified && atCheck) {
            return go(inputs.onboarded ? dashboard : onboarding);
        }
        if (!inputs.onboarded && !inRecovery && !atCheck && !location.startsWith(onboarding)) {
            return go(onboarding);
        }
        if (inputs.onboarded && (path == login || isAtOrBelow(path, forgotPassword))) {
            return go(dashboard);
        }
        return stay;
    }
    if (path != login) {
        const std::array<QString, 4> withoutSession{recovery, forgotPassword, QStringLiteral("/crypto-bootstrap"),
                                                    QStringLiteral("/web-login")};
        // Pages below these paths stay open too. For example, "/recovery/x" stands, while
        // "/dashboard?tab=1" goes to "/login".
        for (const QString& open : withoutSession) {
            if (isAtOrBelow(path, open)) {
                return stay;
            }
        }
        return go(login);
    }
    return stay;
}

}  // namespace sorvantik
