/*
 * Maps one time-grid period to a row of timegrid_units. The row struct holds the values, the table
 * type pairs each field with its column, and the companion carries writes that may leave columns
 * out. Rows are keyed by id, yet period is unique as well.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// One period of the time grid with its start and end as HHMM numbers, in plain text.
struct TimegridUnit
{
    QString id;
    qint64 period;
    // As an HHMM number 7:55 is 755, so a difference is not in minutes: 845 - 755 gives 90 for a
    // period of 50 minutes.
    qint64 startTime;
    qint64 endTime;
    Instant updatedAt;

    friend bool operator==(const TimegridUnit&, const TimegridUnit&) = default;
};

struct TimegridUnitsTable : TableDefinition<TimegridUnitsTable, TimegridUnit>
{
    static constexpr std::string_view sqlName = "timegrid_units";
    static constexpr std::string_view rowName = "TimegridUnit";
    static constexpr std::string_view companionName = "TimegridUnitsCompanion";
    static constexpr int schemaPosition = 16;
    static constexpr auto columnList = std::tuple(
        column<&TimegridUnit::id>("id", "id"), column<&TimegridUnit::period>("period", "period"),
        column<&TimegridUnit::startTime>("start_time", "startTime"),
        column<&TimegridUnit::endTime>("end_time", "endTime"),
        column<&TimegridUnit::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // A second row for period 3 fails on this index even under a new id, so the old row has to
        // be updated or removed first.
        return {{22, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_timegrid_units_slot ON "
                                    "timegrid_units (period)")}};
    }
};

using TimegridUnitsCompanion = Companion<TimegridUnitsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::TimegridUnitsTable)
