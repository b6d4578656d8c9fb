#pragma once

#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/pull/device_counter_event.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/restore/restore_replay.h"
#include "packages/sync/clock/sync_clock.h"
#include "packages/sync/clock/sync_clocks.h"
#include "packages/sync/outbox/sync_conflict_ack.h"
#include "packages/sync/pull/sync_debts.h"
#include "packages/sync/outbox/sync_outbox.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_store.h"
#include "packages/sync/sync_table.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <exception>
#include <utility>
#include <variant>

namespace sorvantik {

// One prepared request to the sync endpoint.
struct SyncPayloadResult
{
    SyncRecordJson envelope;
    // The outbox rows whose mutations are in the body, in body order.
    QList<QString> outboxIds;
    // Mutation id -> the outbox rows it stands for.
    std::map<QString, QList<QString>> outboxIdsByMutation;
    // More due work remains after this request.
    bool morePending = false;
    // The device counters this body carries in "debt_counts".
    DeviceCounts debtCounts;
    // The records this body asks for by id in "refetch".
    QList<RecordRef> refetch;
};

// Builds the body of every sync request: the due outbox entries as one wire mutation per record
// (the row as it stands, its changed fields' capture clocks, the clocks last seen from the
// server), ordered so parents are written before children and deleted after them, fitted into
// the byte budget; the records owed by id, the device counters and the conflict acknowledgement.
class SyncPayloadFactory : public std::enable_shared_from_this<SyncPayloadFactory>
{
public:
    struct Parts
    {
        std::shared_ptr<SyncStore> store;
        std::shared_ptr<SyncOutbox> outbox;
        std::shared_ptr<SyncClocks> clocks;
        std::shared_ptr<const DataEncryptionService> encryption;
        // The app version text; read for every body.
        std::function<QString()> appVersion;
        std::shared_ptr<SyncConflictAck> conflictAck;
        std::shared_ptr<SyncDebts> debts;
        std::shared_ptr<SyncClock> clock;
        // This build's id, stored with not-representable debts.
        QString build;
    };

    // Due entries read per request.
    static constexpr int kDueLimit = 500;
    // Record ids asked for again per request.
    static constexpr int kRefetchLimit = 500;
    // Device counters per request.
    static constexpr int kDebtCountLimit = 128;
    // Mutations per replay request, and records read per replay page.
    static constexpr int kReplayLimit = 500;

    explicit SyncPayloadFactory(Parts parts);

    // The body of one exchange. `asked` are the records already asked for by id in this round;
    // `budget` bounds the UTF-8 bytes of the mutations. Nothing is pushed while `pullOnly` is set
    // or the clock has not learned the server's time: such a body still carries the
    // acknowledgement, the records owed and the counters, and the result lists what it carried.
    QCoro::Task<SyncPayloadResult> preparePayload(QSet<RecordRef> asked, int64_t budget, std::optional<QString> cursor,
                                                  bool pullOnly, std::optional<QString> watermark);
    // Whether records are owed by id that this round has not asked for yet.
    QCoro::Task<bool> hasDueDebts(QSet<RecordRef> asked);
    // The next replay request after a server restore, from `position` on: every record the device
    // holds with its field clocks (seen deletions as DELETE), at most 500 mutations within `budget`.
    QCoro::Task<ReplayBatch> prepareReplay(int64_t budget, ReplayPosition position, QString watermark);

    // The device's clock, also the round's clock.
    SyncClock& clock() const { return *m_parts.clock; }
    const QString& build() const { return m_parts.build; }

    // 32 lower-case hex digits from the secure random generator: the id of a replayed mutation.
    static QString randomId();

private:
    using RefetchMap = QList<std::pair<QString, QList<QString>>>;
    struct OnWire
    {
        SyncRecordJson mutation;
    };
    struct Unreadable
    {
        QString table;
        std::exception_ptr error;
    };
    using Wire = std::variant<OnWire, Unreadable>;

    SyncRecordJson envelope(const std::optional<QString>& watermark, const std::optional<QString>& cursor,
                            SyncRecordJson mutations, int64_t conflictAck, const DeviceCounts& debtCounts,
                            const RefetchMap& refetch, bool restoreReplay = false) const;
    SyncRecordJson replayWire(const QString& table, const QString& recordId, const ReplayItem& item,
                              SyncRecordJson row) const;
    // Table -> record id -> row, of the records the entries name; a table whose read failed is
    // missing, and its rows are read one by one.
    using RowsRead = std::map<QString, std::map<QString, SyncRecordJson>>;

    QCoro::Task<RowsRead> readRows(QList<OutboxEntry> entries);
    // The row read ahead, moved out (an empty optional inside: the record is gone), or none when its
    // table was not read ahead.
    static std::optional<std::optional<SyncRecordJson>> takeReadAhead(RowsRead& rows, const QString& table,
                                                                      const QString& recordId);
    // `read`: the row read ahead, if any; otherwise it is read here.
    QCoro::Task<Wire> wireMutation(QList<OutboxEntry> entries, FieldClockMap mirror,
                                   std::optional<std::optional<SyncRecordJson>> read);
    // Table NUL record id -> the field clocks held for that record.
    QCoro::Task<std::map<QString, FieldClockMap>> mirrorPerRow(QList<OutboxEntry> entries);
    QCoro::Task<RefetchMap> dueDebts(QSet<RecordRef> asked);
    // Files the groups with the outbox's strike rules under a local reason; the rows that reached
    // quarantine.
    QCoro::Task<QList<QuarantinedMutation>> rejectLocally(std::map<QString, QList<QString>> outboxIds, QString reason,
                                                          Instant now);

    // The steps of preparePayload.
    struct Group;
    struct Placed;
    QCoro::Task<bool> mayPush(bool pullOnly, const QList<OutboxEntry>& due);
    static QList<Group> groupsOf(const QList<OutboxEntry>& due);
    QCoro::Task<QList<Placed>> wireGroups(const QList<Group>& groups, const std::map<QString, FieldClockMap>& mirrors,
                                          const QList<OutboxEntry>& due, Instant now);
    Placed place(const Group& group, SyncRecordJson mutation, int position) const;
    QCoro::Task<void> rejectUnreadable(std::map<QString, QList<QString>> unreadable,
                                       QList<std::pair<const Group*, std::exception_ptr>> groups, Instant now);
    static std::map<QString, QList<QString>> fitIntoBudget(const QList<Placed>& placed, int64_t budget,
                                                           SyncRecordJson& mutations, SyncPayloadResult& result);
    QCoro::Task<void> rejectTooLarge(std::map<QString, QList<QString>> tooLarge, int64_t budget, Instant now);

    Parts m_parts;
    // The synchronised tables parents first.
    QList<SyncTable> m_dependencyOrder;
    // Tables some other table references: their rows are deleted after their children.
    QSet<QString> m_referenced;
};

}  // namespace sorvantik
