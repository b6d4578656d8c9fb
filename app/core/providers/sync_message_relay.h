#pragma once

#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_status.h"

#include <optional>

namespace sorvantik {

// The last synchronisation status and server version, kept across sessions, so a new session
// starts with what the previous one last heard.
class SyncMessageRelay
{
public:
    SyncStatus status() const noexcept { return m_status; }
    const std::optional<SyncEnvelopeVersion>& envelopeVersion() const noexcept { return m_envelopeVersion; }

    void setStatus(SyncStatus status) { m_status = status; }
    void setEnvelopeVersion(SyncEnvelopeVersion version) { m_envelopeVersion = std::move(version); }

    // Before an account switch wipes the previous account's data: offline, no version.
    void reset();

private:
    SyncStatus m_status = SyncStatus::offline;
    std::optional<SyncEnvelopeVersion> m_envelopeVersion;
};

}  // namespace sorvantik
