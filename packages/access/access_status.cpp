/*
 * Converts an access status between JSON and the immutable value object. fromMap() reads server
 * answers as well as the cached copy, and toCache() writes the same four keys back, so the two
 * must change together. A map without "access" gives no full access, which is stricter than the
 * default constructor.
 */
#include "packages/access/access_status.h"

#include "packages/core/app_error.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// A missing key or null counts as false, while a value such as "ja" or 1 throws instead of being
// converted.
bool flagOf(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw FormatException(QStringLiteral("AccessStatus: \"%1\" ist kein Wahrheitswert").arg(QLatin1String(key)));
    }
    return it->get<bool>();
}

}  // namespace

AccessStatus::AccessStatus(bool fullAccess, bool needsConsent, bool privacyNoticeChanged,
                           std::optional<Instant> deletionScheduledAt)
    : m_fullAccess(fullAccess)
    , m_needsConsent(needsConsent)
    , m_privacyNoticeChanged(privacyNoticeChanged)
    , m_deletionScheduledAt(deletionScheduledAt)
{
}

AccessStatus AccessStatus::fromMap(const Json& map)
{
    if (!map.is_object()) {
        throw FormatException(QStringLiteral("AccessStatus: kein JSON-Objekt"));
    }
    bool fullAccess = false;
    if (const auto it = map.find("access"); it != map.end() && !it->is_null()) {
        if (!it->is_string()) {
            throw FormatException(QStringLiteral("AccessStatus: \"access\" ist kein Text"));
        }
        // The comparison is exact: "FULL" or an unknown word gives no full access and no error.
        fullAccess = it->get<std::string>() == "full";
    }
    std::optional<Instant> deletion;
    if (const auto it = map.find("deletion_scheduled_for"); it != map.end() && it->is_string()) {
        // A bare day reads as that day (its UTC midnight), a date-time is taken in UTC.
        deletion = Instant::tryParseIso(QString::fromStdString(it->get<std::string>()));
    }
    return AccessStatus(fullAccess, flagOf(map, "consent_required"), flagOf(map, "privacy_notice"), deletion);
}

Json AccessStatus::toCache() const
{
    // No scheduled deletion is stored as null, which fromMap() reads back as empty. Both branches
    // are spelled as Json because the conditional needs one common type.
    return {{"access", m_fullAccess ? "full" : "readonly"},
            {"consent_required", m_needsConsent},
            {"privacy_notice", m_privacyNoticeChanged},
            {"deletion_scheduled_for",
             m_deletionScheduledAt ? Json(m_deletionScheduledAt->toIso().toStdString()) : Json()}};
}

}  // namespace sorvantik
