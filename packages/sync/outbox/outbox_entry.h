#pragma once

#include "packages/sync/clock/tick.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace sorvantik {

// Column names, iterated in ascending order.
using ColumnSet = std::set<QString>;
// Per-column capture stamps, keyed in ascending order.
using FieldCaptures = std::map<QString, Tick>;

// One outbox row as the engine reads it. No changed fields means the whole row changed; the field
// captures hold only the columns whose stamp differs from the row's tick.
struct OutboxEntry
{
    QString id;
    QString tableName;
    QString recordId;
    std::optional<ColumnSet> changedFields;
    Tick tick;
    std::optional<FieldCaptures> fieldCaptures;

    friend bool operator==(const OutboxEntry&, const OutboxEntry&) = default;
};

}  // namespace sorvantik
