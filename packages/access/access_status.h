#pragma once

#include "packages/core/time/instant.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace sorvantik {

// What the account server allows the teacher. Immutable and without value equality: a new
// status object always counts as a change (see AccessStatusRef).
class AccessStatus
{
public:
    AccessStatus() = default;  // full access, nothing pending
    AccessStatus(bool fullAccess, bool needsConsent, bool privacyNoticeChanged,
                 std::optional<Instant> deletionScheduledAt);

    // Reads "access", "consent_required", "privacy_notice", "deletion_scheduled_for" of a
    // server answer or the cache. A member of the wrong type throws FormatException.
    static AccessStatus fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toCache() const;

    bool fullAccess() const noexcept { return m_fullAccess; }
    bool needsConsent() const noexcept { return m_needsConsent; }
    bool privacyNoticeChanged() const noexcept { return m_privacyNoticeChanged; }
    const std::optional<Instant>& deletionScheduledAt() const noexcept { return m_deletionScheduledAt; }

private:
    bool m_fullAccess = true;
    bool m_needsConsent = false;
    bool m_privacyNoticeChanged = false;
    std::optional<Instant> m_deletionScheduledAt;
};

// Statuses are compared by identity.
using AccessStatusRef = std::shared_ptr<const AccessStatus>;

}  // namespace sorvantik
