#pragma once

#include "packages/sync/pull/import_report.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>

namespace sorvantik {

// Why a full pull runs: the device had no watermark, a restore was replayed, or the server refused
// the watermark as too old.
enum class RebuildCause { fresh, afterHeal, horizon };

// What the pages of one full pull delivered, filled page by page before each is applied.
struct RebuildSight
{
    std::map<QString, QSet<QString>> seenIds;
    // Tables whose section was present in some page, also when empty.
    QSet<QString> seenTables;
    // Tables of which some page delivered an entry without id: their local rows are never dropped.
    QSet<QString> unidentifiedTables;
};

// The end of a full pull: whether it took place (a lost compare and set does not), what it counted
// and how many local rows it dropped.
struct RebuildCompletion
{
    bool completed = false;
    ImportReport report;
    int64_t dropped = 0;

    friend bool operator==(const RebuildCompletion&, const RebuildCompletion&) = default;
};

}  // namespace sorvantik
