#pragma once

#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/time/instant.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The device vault as stored under "lock_vault": the PIN's salt, the vault secret and the data
// key sealed under the effective key, the biometric slot in use and the wrong-PIN ladder.
struct VaultRecord
{
    QString salt;    // Base64 of 16 random bytes
    QString secret;  // Base64 of 32 random bytes
    QString wrap;    // pinWrapV1 envelope of the data key
    std::optional<BioSlot> bio;
    int failed = 0;
    std::optional<Instant> until;

    VaultRecord withAttempts(int failedCount, std::optional<Instant> waitUntil) const;
    VaultRecord withBioSlot(std::optional<BioSlot> slot) const;

    // JSON with the keys "v", "salt", "secret", "wrap", "bio", "failed", "until" in that order;
    // "until" in epoch milliseconds, rounded down.
    QString encode() const;
    // None for anything but a well-formed version-2 record.
    static std::optional<VaultRecord> decode(const QString& text);

    friend bool operator==(const VaultRecord&, const VaultRecord&) = default;
};

}  // namespace sorvantik
