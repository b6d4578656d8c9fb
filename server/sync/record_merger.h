#pragma once

#include "server/store/sync_data.h"
#include "server/sync/wire_mutation.h"
#include "server/sync/wire_schema.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>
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

    // Reads the records the mutations name, and the parents their references name, in a few
    // queries per table; the merge then asks the database only for records beyond them (a
    // cascade's children).
    void prefetch(const std::vector<WireMutation>& mutations);

    // The rejection code of the first check that fails, none when the mutation may be merged.
    std::optional<QString> check(const WireMutation& mutation) const;
    // The checks of the mutation alone (table, operation, payload, clocks), which need no stored
    // data: they may run before the write transaction. The references come after them.
    static std::optional<QString> checkShape(const WireMutation& mutation);
    std::optional<QString> checkReferences(const WireMutation& mutation) const;
    // Merges a checked mutation; true when a record got a new seq.
    bool apply(const WireMutation& mutation, const MergeWriter& writer);

    // Stores a record as given (the harness's raw rows) under a new seq.
    void putRaw(StoredRecord record);

    static std::vector<RecordLink> parentsOf(const StoredRecord& record);
    static std::vector<RecordLink> parentsOf(const WireTable& table, const WireMutation& mutation);

private:
    bool upsert(const WireTable& table, const QString& id, const WireMutation& mutation, const MergeWriter& writer);
    // Stores the record as the mutation brings it, under a new seq; fresh: not stored before.
    void create(const WireTable& table, const QString& id, const WireMutation& mutation, bool fresh);
    bool remove(const WireTable& table, const QString& id, const QString& clock, const MergeWriter& writer);
    void cascade(const QString& table, const QString& id, const QString& clock);
    bool lose(StoredRecord& record, const QString& kind, const QStringList& columns, const QString& lostClock,
              const QString& winnerClock, const MergeWriter& writer);
    // fresh: the record was not stored before.
    void store(StoredRecord& record, bool newSeq, bool fresh = false);
    void written(const QString& table, const QString& id, bool deleted);
    bool isLive(const QString& table, const QString& id) const;
    std::optional<StoredRecord> record(const QString& table, const QString& id) const;

    SyncData& m_data;
    QString m_accountId;
    SyncPosition& m_position;
    // Written by this merge: the database holds it now.
    struct Written
    {
        bool deleted = false;
    };
    // Records read ahead by table and id, kept up to date as the merge writes them: not stored,
    // the stored text, or written since.
    using Known = std::variant<std::monostate, StoredText, Written>;
    QHash<QString, Known> m_known;
};

}  // namespace sorvantik::server
