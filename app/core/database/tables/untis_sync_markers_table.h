/*
 * Declares the row type, the table and the companion for import markers that stay on the device;
 * the table is not among the synchronised contract tables. The column list ties each row member to
 * its SQL name, and the macro at the end registers the table with the schema.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// Bookkeeping of the WebUntis import on this device: completely fetched weeks and the last refusal.
struct UntisSyncMarker
{
    QString scope;
    QString key;
    Instant syncedAt;
    // Empty when there is no refusal code to record, which is why this column alone is optional.
    std::optional<qint64> rejectionCode;

    friend bool operator==(const UntisSyncMarker&, const UntisSyncMarker&) = default;
};

struct UntisSyncMarkersTable : TableDefinition<UntisSyncMarkersTable, UntisSyncMarker>
{
    static constexpr std::string_view sqlName = "untis_sync_markers";
    static constexpr std::string_view rowName = "UntisSyncMarker";
    static constexpr std::string_view companionName = "UntisSyncMarkersCompanion";
    static constexpr int schemaPosition = 25;
    static constexpr auto columnList =
        std::tuple(column<&UntisSyncMarker::scope>("scope", "scope"), column<&UntisSyncMarker::key>("key", "key"),
                   column<&UntisSyncMarker::syncedAt>("synced_at", "syncedAt"),
                   column<&UntisSyncMarker::rejectionCode>("rejection_code", "rejectionCode"));
    // The key spans both columns, so the same key may occur once in each scope, while a second row
    // with the same pair conflicts.
    static constexpr std::array<std::string_view, 2> primaryKeyColumns{"scope", "key"};
};

using UntisSyncMarkersCompanion = Companion<UntisSyncMarkersTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::UntisSyncMarkersTable)
