#pragma once

#include "server/store/server_store.h"

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace sorvantik::server {

// The synchronisation position of one account.
struct SyncPosition
{
    QString epoch;        // 16 hex digits
    qint64 seq = 0;       // the last change's number
    qint64 horizon = 0;   // tombstones up to here are purged
    qint64 inboxSeq = 0;  // the last conflict entry's number
};

// One record as the server keeps it: a live row, or a tombstone with its deletion clock.
struct StoredRecord
{
    QString table;
    QString id;
    nlohmann::ordered_json row;     // the record's members (field clocks apart); null for a bare tombstone
    nlohmann::ordered_json clocks;  // {column: clock}
    bool deleted = false;
    QString deletedHlc;
    qint64 seq = 0;
};

// A record as its stored JSON texts, for an answer that carries them as they stand.
struct StoredText
{
    QString table;
    QString id;
    QByteArray row;  // the members as JSON text; empty for none
    QByteArray clocks;
    bool deleted = false;
    QString deletedHlc;
    qint64 seq = 0;

    StoredRecord parsed() const;
};

// A reference from one record to another, kept beside the records for the cascade.
struct RecordLink
{
    QString table;
    QString id;
};

// The synchronised data of every account: positions, records, the conflict inbox, device
// counters and snapshots. The SQL runs on SQLite and PostgreSQL; values are always bound.
class SyncData
{
public:
    explicit SyncData(ServerStore& store);
    ~SyncData();
    SyncData(const SyncData&) = delete;
    SyncData& operator=(const SyncData&) = delete;

    // The account's position, locked until the transaction ends (call it first in every
    // transaction of the account); made with a new epoch at the first use.
    SyncPosition lockPosition(const QString& accountId);
    void savePosition(const QString& accountId, const SyncPosition& position);

    std::optional<StoredRecord> record(const QString& accountId, const QString& table, const QString& id) const;
    std::optional<StoredText> recordText(const QString& accountId, const QString& table, const QString& id) const;
    // The stored records of one table among the ids (the ones stored, in no order), a few
    // queries for all of them.
    std::vector<StoredText> records(const QString& accountId, const QString& table, const QStringList& ids) const;
    // Inserts or replaces the record; its links are the given parents. A fresh record (not stored
    // before) has no links to replace. Row and clocks are stored as the compact JSON text of their
    // values (a text value too: as a JSON string), so every stored text is JSON of this server's
    // writing. Inside a transaction the rows are gathered and written a hundred to a statement
    // before anything else of this class runs and before the commit: on PostgreSQL every statement
    // is a round trip.
    void put(const QString& accountId, const StoredRecord& record, const std::vector<RecordLink>& parents,
             bool fresh = false);
    // The same for a record given as its JSON texts, which must be compact JSON of such values.
    void put(const QString& accountId, const StoredText& record, const std::vector<RecordLink>& parents,
             bool fresh = false);
    // Live records that name the parent.
    std::vector<RecordLink> liveChildren(const QString& accountId, const QString& table, const QString& id) const;
    // Records (live and tombstones) after the seq, in seq order, at most `limit`.
    std::vector<StoredText> after(const QString& accountId, qint64 seq, int limit) const;
    // Every record of the account, optionally of one table and one state, in seq order.
    std::vector<StoredRecord> all(const QString& accountId, const std::optional<QString>& table,
                                  const std::optional<bool>& deleted) const;
    // Purges tombstones with seq up to `seq`.
    void purgeTombstones(const QString& accountId, qint64 seq);

    // The conflict inbox of a device, in ascending seq.
    void addConflict(const QString& accountId, const QString& clientId, qint64 seq,
                     const nlohmann::ordered_json& entry);
    bool hasConflict(const QString& accountId, const QString& clientId, const nlohmann::ordered_json& entry) const;
    std::vector<nlohmann::ordered_json> conflicts(const QString& accountId,
                                                  const std::optional<QString>& clientId) const;
    void acknowledge(const QString& accountId, const QString& clientId, qint64 seq);

    void addCount(const QString& accountId, const QString& clientId, const QString& event, const QString& table,
                  qint64 amount);
    nlohmann::ordered_json counts(const QString& accountId) const;

    // A copy of the account's records; gives its id.
    qint64 snapshot(const QString& accountId, qint64 nowMs);
    // Replaces the account's records by the snapshot's, linking each to the parents the function
    // names; false for an unknown snapshot.
    bool restore(const QString& accountId, qint64 snapshotId,
                 const std::function<std::vector<RecordLink>(const StoredRecord&)>& parentsOf);

    static QString newEpoch();

    // The value of a stored JSON text; a text that is not JSON (written by an older server) as a
    // JSON string.
    static nlohmann::ordered_json parsedOr(const QByteArray& text);

private:
    struct Put
    {
        QString accountId;
        StoredText record;
        std::vector<RecordLink> parents;
        bool fresh = false;
    };

    static StoredText textOf(const StoreRow& query);
    // Writes the gathered puts; only the transaction's own thread has any.
    void flush() const;
    void write(const std::vector<Put>& puts) const;

    ServerStore& m_store;
    // The open transaction's puts, and their keys: a record put twice is written in between.
    mutable std::vector<Put> m_puts;
    mutable QSet<QString> m_putKeys;
};

}  // namespace sorvantik::server
