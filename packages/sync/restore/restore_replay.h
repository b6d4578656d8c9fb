#pragma once

#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace sorvantik {

// After a server restore the device replays what it holds: deletions of rows nobody references,
// then every row parents first, then the remaining deletions children first.
enum class ReplayPhase { childlessDeletes, upserts, otherDeletes };

// "ReplayPhase.upserts"
QString toString(ReplayPhase phase);

struct ReplayStep
{
    ReplayPhase phase = ReplayPhase::upserts;
    SyncTable table;
};

// The steps of a replay over the tables in dependency order.
QList<ReplayStep> replaySteps(const QList<SyncTable>& dependencyOrder);

// Where a replay stands: the step, and the last record handled within it.
struct ReplayPosition
{
    int step = 0;
    std::optional<QString> after;

    // "ReplayPosition(2, after: g7)"
    QString toString() const;

    friend bool operator==(const ReplayPosition&, const ReplayPosition&) = default;
};

struct ReplayUpsert
{
    FieldClockMap fields;
    friend bool operator==(const ReplayUpsert&, const ReplayUpsert&) = default;
};
struct ReplayDelete
{
    QString clock;
    friend bool operator==(const ReplayDelete&, const ReplayDelete&) = default;
};
using ReplayItem = std::variant<ReplayUpsert, ReplayDelete>;

// One replay request.
struct ReplayBatch
{
    SyncRecordJson envelope;
    // Mutation id -> the record it replays.
    std::map<QString, RecordRef> recordsByMutation;
    // Where the next batch starts; none when everything was replayed.
    std::optional<ReplayPosition> next;
    // Records too large to replay: they go back into the outbox as fresh writes.
    QList<RecordRef> requeue;
};

// What one record replays in a step, if anything. `openFields` are the columns with local edits not
// yet pushed when `hasOpenWork` (none: the whole row); `rowColumns` none when the row is gone.
std::optional<ReplayItem> replayItem(const FieldClockMap& recordClocks, bool hasOpenWork,
                                     const std::optional<ColumnSet>& openFields, ReplayPhase phase,
                                     const std::optional<QStringList>& rowColumns, const SyncTable& table);

// The clock of every column the row holds a clock for, merge groups stamped as one with their newest
// clock; groups touched by open local edits get none.
FieldClockMap replayFields(const SyncTable& table, const FieldClockMap& recordClocks, const ColumnSet& openFields,
                           const QStringList& rowColumns);

}  // namespace sorvantik
