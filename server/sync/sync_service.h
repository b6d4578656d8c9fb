#pragma once

#include "server/auth/bearer_gate.h"
#include "server/core/server_state.h"
#include "server/http/http_response.h"
#include "server/sync/forced_rejects.h"
#include "server/sync/signal_hub.h"
#include "server/sync/sync_envelope.h"
#include "server/sync/sync_settings.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// The synchronisation of every account: one exchange of POST /sync/ (each in one write
// transaction that first locks the account's row, so its exchanges never overlap, in this process
// or another), the harness's writes, snapshots, restores, epochs and the horizon. Every change is
// followed by a signal on the channels it concerns. Runs on any worker thread.
class SyncService
{
public:
    SyncService(ServerState& state, SignalHub& hub);

    SyncSettings settings() const { return SyncSettings::from(m_state.config.sync); }

    // The answer to one POST /sync/ of an authorised caller; HttpFailure for 400, 403, 409, 413
    // and 426.
    HttpResponse exchange(const Caller& caller, const QByteArray& body);

    // A write of another device (the harness), through the same checks and merge; gives the
    // record's seq. HttpFailure 400 with the rejection code.
    qint64 writeAsDevice(const QString& accountId, const nlohmann::ordered_json& spec);
    // A record stored without any check.
    qint64 writeRaw(const QString& accountId, const nlohmann::ordered_json& spec);
    void addInboxEntries(const QString& accountId, const QString& clientId, const nlohmann::ordered_json& entries);
    qint64 snapshot(const QString& accountId);
    // The snapshot's data under a new epoch; false for an unknown snapshot.
    bool restore(const QString& accountId, qint64 snapshotId);
    QString newEpoch(const QString& accountId);
    // Purges tombstones up to the seq (or all, for "now") and moves the horizon there.
    qint64 purgeHorizon(const QString& accountId, const nlohmann::ordered_json& seq);
    // A fault rule's `pre`: {"restore": id} or {"new_epoch": true}.
    void runBefore(const QString& accountId, const nlohmann::ordered_json& pre);

    ForcedRejects& forcedRejects() { return m_rejects; }
    SignalHub& hub() { return m_hub; }

private:
    // The steps of an exchange.
    static nlohmann::ordered_json answerHead(const SyncSettings& config);
    static SyncMark checkedWatermark(const QString& text, const SyncPosition& position);
    bool merge(const QString& account, const SyncEnvelope& envelope, SyncPosition& position,
               const std::optional<SyncMark>& watermark, const std::vector<std::optional<QString>>& shapes,
               nlohmann::ordered_json& rejected);
    void recordCounters(const QString& account, const SyncEnvelope& envelope);
    // The pull page, conflicts and refetched rows that complete an exchange's answer.
    HttpResponse pageAnswer(const QString& account, const SyncEnvelope& envelope, const SyncPosition& position,
                            const std::optional<SyncMark>& watermark, nlohmann::ordered_json answer,
                            nlohmann::ordered_json rejected, const SyncSettings& config);
    // The channels live on the listener's thread: the signal is sent there.
    void signal(const QString& accountId, const std::optional<QString>& exceptClientId = std::nullopt);

    ServerState& m_state;
    SignalHub& m_hub;
    ForcedRejects m_rejects;
};

}  // namespace sorvantik::server
