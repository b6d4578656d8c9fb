#pragma once

#include "packages/sync/outbox/outbox_entry.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/sync_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace sorvantik {

// Columns that travel together (one merge group, or a single column) and the stamp of all of them.
struct UpsertUnit
{
    ColumnSet columns;
    Tick tick;

    friend bool operator==(const UpsertUnit&, const UpsertUnit&) = default;
};

// Several outbox rows of one record merged into one capture.
struct CollapsedCapture
{
    Tick tick;
    std::optional<ColumnSet> fields;  // none: the whole row
    std::optional<FieldCaptures> captures;

    friend bool operator==(const CollapsedCapture&, const CollapsedCapture&) = default;
};

// Table -> record id -> the columns with unsynchronised local edits (none: the whole row).
using OpenFields = std::map<QString, std::map<QString, std::optional<ColumnSet>>>;
// Column -> clock text.
using FieldClockMap = std::map<QString, QString>;

// Columns that are never fields: "id", "key", "updated_at", "field_clocks", "user_id".
const QStringList& metaColumns();

// "*" or anything that is not a JSON list of texts is the whole row (none).
std::optional<ColumnSet> parseLogChangedFields(const QString& text);
// A JSON object of [wall microseconds, counter] pairs; one malformed value spoils all (none). Columns
// outside `changed` (when given) are skipped; an empty result is none.
std::optional<FieldCaptures> parseLogFieldCaptures(const std::optional<QString>& text,
                                                   const std::optional<ColumnSet>& changed);
// Keys in ascending order: {"a":[5,3],"b":[7,0]}.
std::optional<QString> encodeLogFieldCaptures(const std::optional<FieldCaptures>& captures);

CollapsedCapture collapseCaptures(const QList<OutboxEntry>& entries);
// The columns closed over the table's merge groups.
ColumnSet expandMergeGroups(const SyncTable& table, const ColumnSet& columns);
// The units of one record, in the order of their first column; every merge group travels whole,
// stamped with the newest stamp among its members.
QList<UpsertUnit> upsertUnits(const SyncTable& table, const QList<OutboxEntry>& entries, const QStringList& rowColumns);
Tick newestCapture(const QList<OutboxEntry>& entries);
// Which fields of which records still carry unsynchronised local edits; a table outside `tables`
// keeps its plain changed fields.
OpenFields openFieldsByRecord(const QList<OutboxEntry>& entries, const SyncTableByName& tables);
// The field clocks without the meta columns: the "base" of a wire mutation.
FieldClockMap rowMirror(const FieldClockMap& mirror);

}  // namespace sorvantik
