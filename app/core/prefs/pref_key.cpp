/*
 * Gives scopes and keys a readable text; a key's text reuses its scope's with the `PrefScope.`
 * prefix cut off.
 */
#include "app/core/prefs/pref_key.h"

namespace sorvantik {

QString toString(PrefScope scope)
{
    switch (scope) {
    case PrefScope::device:
        return QStringLiteral("PrefScope.device");
    case PrefScope::account:
        return QStringLiteral("PrefScope.account");
    case PrefScope::vault:
        return QStringLiteral("PrefScope.vault");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

QString PrefKeyInfo::toString() const
{
    // "PrefKey(" key ", " scope name ")"
    return QStringLiteral("PrefKey(%1, %2)")
        .arg(storageKey(), sorvantik::toString(scope).mid(QStringLiteral("PrefScope.").size()));
}

}  // namespace sorvantik
