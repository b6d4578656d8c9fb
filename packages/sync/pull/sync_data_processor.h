#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/pull/import_report.h"
#include "packages/sync/pull/rebuild_sight.h"
#include "packages/sync/clock/sync_clocks.h"
#include "packages/sync/outbox/sync_conflict_ack.h"
#include "packages/sync/pull/sync_debts.h"
#include "packages/sync/sync_notices.h"
#include "packages/sync/sync_offload.h"
#include "packages/sync/outbox/sync_outbox.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_store.h"
#include "packages/sync/sync_table.h"
#include "packages/sync/pull/sync_watermarks.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace sorvantik {

class DataEncryptionService;

// Applies the accepted answer pages of the sync endpoint to the local database: each page is
// decrypted on a worker and then written as one import (conflict inbox, rows merged over unpushed
// local edits, field clocks, debts, deletions with their cascades, re-fetch acknowledgements).
// Also finishes a full pull. One per session; pages strictly one after another.
class SyncDataProcessor : public std::enable_shared_from_this<SyncDataProcessor>
{
public:
    struct Ports
    {
        std::shared_ptr<SyncStore> store;
        std::shared_ptr<SyncOutbox> outbox;
        std::shared_ptr<SyncClocks> clocks;
        std::shared_ptr<SyncWriteScope> writeScope;
        std::shared_ptr<SyncOffload> offload;
        // Only its raw key is used, by the worker's own service.
        std::shared_ptr<const DataEncryptionService> encryption;
        std::shared_ptr<SyncConflictAck> conflictAck;
        std::shared_ptr<SyncDebts> debts;
        std::shared_ptr<SyncNotices> notices;
        // 40 hexadecimal digits naming the app's build, stored with every debt.
        QString buildId;
    };

    explicit SyncDataProcessor(Ports ports);

    // The caller's page stays as it is; the steps work on the worker's decrypted copy. A section
    // of the wrong type fails the page as a whole. A page without conflicts, rows, tombstones or
    // re-fetched ids opens no import.
    QCoro::Task<ImportReport> processResponse(SyncRecordJson response, Instant serverTime);
    // The newest clock the raw page carries (field clocks and tombstones); none without any.
    std::optional<QString> highestClockIn(const SyncRecordJson& response) const;
    // Records what a page of a full pull delivered; called with the raw page before it is applied.
    void see(const SyncRecordJson& response, RebuildSight& sight) const;
    // Adopts the pull's watermark if the stored one is still the start one, and drops the local
    // rows the server no longer knows, keeping what still has to be pushed.
    QCoro::Task<RebuildCompletion> completeRebuild(std::map<QString, QSet<QString>> startIds, RebuildCause cause,
                                                   QString finalWatermark, RebuildSight sight,
                                                   std::optional<QString> startWatermark,
                                                   std::shared_ptr<SyncWatermarks> watermarks);
    // Forgets the deletions seen more than 365 days before `now`.
    QCoro::Task<void> forgetExpiredSeenDeletions(Instant now);

private:
    struct Page;
    using IdSets = std::map<QString, QSet<QString>>;

    QCoro::Task<void> apply(SyncImportScope& scope, std::shared_ptr<Page> page);
    QCoro::Task<void> takeInbox(SyncImportScope& scope, const Page& page);
    static void noteIncomingIds(Page& page);
    QCoro::Task<UpsertResult> storeMerged(SyncImportScope& scope, Page& page);
    QCoro::Task<void> mergeWithLocal(SyncImportScope& scope, Page& page);
    QCoro::Task<void> applyDeletions(SyncImportScope& scope, Page& page);
    QCoro::Task<void> settleAcknowledged(SyncImportScope& scope, Page& page);
    QCoro::Task<void> complete(SyncImportScope& scope, std::map<QString, QSet<QString>> startIds, RebuildCause cause,
                               QString finalWatermark, RebuildSight sight, std::optional<QString> startWatermark,
                               std::shared_ptr<SyncWatermarks> watermarks, std::shared_ptr<RebuildCompletion> result);
    QCoro::Task<IdSets> hullOf(SyncImportScope& scope, IdSets ids);
    // The hull members the server may still hold elsewhere, and what hangs below them.
    QCoro::Task<IdSets> movedIntoHull(SyncImportScope& scope, const IdSets& hull, const IdSets& direct,
                                      const Page& page);
    QCoro::Task<void> discardOpenWork(SyncImportScope& scope, const IdSets& hull, const QList<OutboxEntry>& entries,
                                      DeviceCounts& tally);
    QCoro::Task<void> keepRootsWithOpenWork(SyncImportScope& scope, IdSets& drop, const QList<OutboxEntry>& entries);
    QCoro::Task<void> settleInto(SyncImportScope& scope, const IdSets& ids, DeviceCounterEvent event,
                                 DeviceCounts& tally);
    // Each (table, kind) is reported once per processor.
    void reportDefect(const QString& table, const QString& kind, const QString& message);

    Ports m_ports;
    const QList<SyncTable>& order();
    std::optional<QList<SyncTable>> m_order;
    std::set<std::pair<QString, QString>> m_reported;
};

}  // namespace sorvantik
