#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// What the redirect decides by, read anew for every navigation.
struct RedirectInputs
{
    bool databaseFault = false;
    bool deviceLocked = false;
    bool onboarded = false;
    bool recoveryVerified = false;
    bool sessionOpen = false;
    bool teardownBegun = false;
};

// Where a navigation to `location` (path and query) must go instead, or none to let it stand.
std::optional<QString> resolveRedirect(const RedirectInputs& inputs, const QString& location);

// The location without its query.
QString pathOf(const QString& location);
// The path equals `prefix` or lies below it ("/recovery" covers "/recovery/x", not "/recovery-check").
bool isAtOrBelow(const QString& path, const QString& prefix);

}  // namespace sorvantik
