#pragma once

#include "server/store/sync_data.h"
#include "server/sync/wire_schema.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// Who writes, and what the writer has already seen.
struct MergeWriter
{
    QString clientId;  // the pushing device, or the harness's node
    bool replay = false;
    // The writer's position in the current epoch; none when it will pull everything anyway.
    std::optional<qint64> seenSeq;
};

// Checks and merges the mutations of one account, field by field by their clocks: newer clocks
// win, a tie keeps the server's value, a deletion beats every older field clock and cascades
// over the references, a newer write resurrects a tombstone. A losing part re-stamps the winner
// so that the writer receives it, and files an inbox entry for the writer. Works on the caller's
// position and within the caller's transaction.
class RecordMerger
{
public:
    RecordMerger(SyncData& data, QString accountId, SyncPosition& position);

    // The rejection code of the first check that fails, none when the mutation may be merged.
    std::optional<QString> check(const nlohmann::ordered_json& mutation) const;
    // The checks of the mutation alone (table, operation, payload, clocks), which need no stored
    // data: they may run before the write transaction. The references come after them.
    static std::optional<QString> checkShape(const nlohmann::ordered_json& mutation);
    std::optional<QString> checkReferences(const nlohmann::ordered_json& mutation) const;
    // Merges a checked mutation; true when a record got a new seq.
    bool apply(const nlohmann::ordered_json& mutation, const MergeWriter& writer);

    // Stores a record as given (the harness's raw rows) under a new seq.
    void putRaw(StoredRecord record);

    static std::vector<RecordLink> parentsOf(const StoredRecord& record);

private:
    bool upsert(const WireTable& table, const QString& id, const nlohmann::ordered_json& payload,
                const nlohmann::ordered_json& fields, const MergeWriter& writer);
    bool remove(const WireTable& table, const QString& id, const QString& clock, const MergeWriter& writer);
    void cascade(const QString& table, const QString& id, const QString& clock);
    bool lose(StoredRecord& record, const QString& kind, const QStringList& columns, const QString& lostClock,
              const QString& winnerClock, const MergeWriter& writer);
    // fresh: the record was not stored before.
    void store(StoredRecord& record, bool newSeq, bool fresh = false);
    bool isLive(const QString& table, const QString& id) const;

    SyncData& m_data;
    QString m_accountId;
    SyncPosition& m_position;
};

}  // namespace sorvantik::server
