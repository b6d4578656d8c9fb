#pragma once

#include "packages/retention/retention_group.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace sorvantik {

// How a purge reaches one synchronised table.
struct RetentionCoverageEntry
{
    enum class Kind {
        // Deleted by a call of the purge (detail: the call).
        explicitly,
        // Deleted with its parent table's rows (detail: the parent table).
        byCascade,
        // Never touched by a purge (detail: why).
        notYearScoped,
    };

    QString table;
    Kind kind = Kind::notYearScoped;
    QString detail;
    // None for tables a purge does not touch.
    std::optional<RetentionGroup> group;
};

// Every synchronised table, once, in a fixed order.
const QList<RetentionCoverageEntry>& retentionCoverage();

// The explicitly deleted groups a group hangs on: its entries' cascade parents followed up to
// the first entry of another kind.
QSet<RetentionGroup> rootGroupsOf(RetentionGroup group);

}  // namespace sorvantik
