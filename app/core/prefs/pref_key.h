/*
 * Declares the preference keys as compile-time constants that tie a storage name to a value type
 * and a scope. The typed key lets AppPrefs choose the conversion when reading; its untyped part
 * goes into one array, where keys of different value types can stand side by side. A stored value
 * is found again by its storage name alone, so renaming one leaves the old value behind under a
 * name no key has.
 */
#pragma once

#include "app/core/prefs/pref_scope.h"

#include <QString>

#include <array>
#include <QtGlobal>

namespace sorvantik {

// The untyped part of a preference key, for lists and wipes.
struct PrefKeyInfo
{
    // Not owned: the keys below point at string literals. It is read as Latin-1, so a name must
    // keep to that character set.
    const char* key;
    PrefScope scope;

    QString storageKey() const { return QString::fromLatin1(key); }
    QString toString() const;
};

// A preference key with the type of its stored value: QString, bool or qint64.
template<typename T>
struct PrefKey
{
    // AppPrefs::read treats whatever is neither QString nor bool as an integer, so another type
    // has to be stopped here.
    static_assert(std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, qint64>,
                  "Kein Prefs-Werttyp – erlaubt sind String, bool, int.");
    using ValueType = T;
    PrefKeyInfo info;

    QString storageKey() const { return info.storageKey(); }
    PrefScope scope() const { return info.scope; }
    QString toString() const { return info.toString(); }
};

namespace PrefKeys {
// A new key also needs its entry in `all` and a higher array size. An entry too many does not
// compile, but a size raised without an entry does, and leaves a last element whose name is null.
inline constexpr PrefKey<QString> syncClientId{{"sync_client_id", PrefScope::device}};
inline constexpr PrefKey<QString> lastLoggedInUser{{"last_logged_in_user", PrefScope::device}};
inline constexpr PrefKey<QString> lastLoggedInUserId{{"last_logged_in_user_id", PrefScope::device}};
inline constexpr PrefKey<QString> appThemeMode{{"app_theme_mode", PrefScope::device}};
inline constexpr PrefKey<QString> dismissedUpdateNoticeVersion{{"dismissed_update_notice_version", PrefScope::device}};
inline constexpr PrefKey<QString> teardownPending{{"teardown_pending", PrefScope::device}};
inline constexpr PrefKey<bool> staleDeliveries{{"stale_deliveries", PrefScope::device}};
inline constexpr PrefKey<bool> earlierInstallPending{{"earlier_install_pending", PrefScope::device}};
inline constexpr PrefKey<bool> deviceMarkArmed{{"device_mark_armed", PrefScope::device}};
inline constexpr PrefKey<QString> lastLocalSyncAt{{"lastLocalSyncAt", PrefScope::account}};
inline constexpr PrefKey<QString> accessStatusV1{{"access_status_v1", PrefScope::account}};
inline constexpr PrefKey<bool> onboardingCompleted{{"onboarding_completed", PrefScope::account}};
inline constexpr PrefKey<bool> recoveryVerified{{"recovery_verified", PrefScope::account}};
inline constexpr PrefKey<QString> themeColor{{"theme_color", PrefScope::account}};
inline constexpr PrefKey<bool> lockEnabled{{"lock_enabled", PrefScope::vault}};
inline constexpr PrefKey<bool> lockBiometricEnabled{{"lock_biometric_enabled", PrefScope::vault}};
// Account scope, unlike the two lock keys above: an account wipe removes it and leaves those.
inline constexpr PrefKey<qint64> lockGraceSeconds{{"lock_grace_seconds", PrefScope::account}};
inline constexpr PrefKey<bool> recentsHidden{{"recents_hidden", PrefScope::device}};
inline constexpr PrefKey<bool> screenshotsBlocked{{"screenshots_blocked", PrefScope::device}};

// Every key of the system, in its fixed order.
inline constexpr std::array<PrefKeyInfo, 19> all{
    syncClientId.info,
    lastLoggedInUser.info,
    lastLoggedInUserId.info,
    appThemeMode.info,
    dismissedUpdateNoticeVersion.info,
    teardownPending.info,
    staleDeliveries.info,
    earlierInstallPending.info,
    deviceMarkArmed.info,
    lastLocalSyncAt.info,
    accessStatusV1.info,
    onboardingCompleted.info,
    recoveryVerified.info,
    themeColor.info,
    lockEnabled.info,
    lockBiometricEnabled.info,
    lockGraceSeconds.info,
    recentsHidden.info,
    screenshotsBlocked.info,
};
}  // namespace PrefKeys

}  // namespace sorvantik
