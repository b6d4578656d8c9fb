#pragma once

#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_failure.h"
#include "packages/sync/sync_status.h"

#include <optional>

namespace sorvantik {

// The last synchronisation status, why the last round failed while the status is an error, and the
// server version, kept across sessions, so a new session starts with what the previous one last
// heard.
class SyncMessageRelay
{
public:
    SyncStatus status() const noexcept { return m_status; }
    const std::optional<SyncEnvelopeVersion>& envelopeVersion() const noexcept { return m_envelopeVersion; }
    std::optional<SyncFailure> failure() const noexcept { return m_failure; }

    void setStatus(SyncStatus status) { m_status = status; }
    void setEnvelopeVersion(SyncEnvelopeVersion version) { m_envelopeVersion = std::move(version); }
    void setFailure(std::optional<SyncFailure> failure) { m_failure = failure; }

    // Before an account switch wipes the previous account's data: offline, no failure, no version.
    void reset();

private:
    SyncStatus m_status = SyncStatus::offline;
    std::optional<SyncFailure> m_failure;
    std::optional<SyncEnvelopeVersion> m_envelopeVersion;
};

}  // namespace sorvantik
