/*
 * Keeps, per table and record, the server's clocks as a JSON text and optionally a seen deletion.
 * The row struct and the column list pair up field by field, and the key allows a single row for
 * each record.
 */
#pragma once

#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// The server's field clocks of a record, or ({"*": clock}) a deletion seen from the server.
struct SyncFieldClock
{
    // The column is called table_name; SQL needs that name, while C++ code uses entityTable.
    QString entityTable;
    QString recordId;
    QString clocksJson;
    std::optional<qint64> seenDeletionUs;

    friend bool operator==(const SyncFieldClock&, const SyncFieldClock&) = default;
};

struct SyncFieldClocksTable : TableDefinition<SyncFieldClocksTable, SyncFieldClock>
{
    static constexpr std::string_view sqlName = "sync_field_clocks";
    static constexpr std::string_view rowName = "SyncFieldClock";
    static constexpr std::string_view companionName = "SyncFieldClocksCompanion";
    static constexpr int schemaPosition = 20;
    static constexpr auto columnList =
        std::tuple(column<&SyncFieldClock::entityTable>("table_name", "entityTable"),
                   column<&SyncFieldClock::recordId>("record_id", "recordId"),
                   column<&SyncFieldClock::clocksJson>("clocks_json", "clocksJson"),
                   column<&SyncFieldClock::seenDeletionUs>("seen_deletion_us", "seenDeletionUs"));
    // The record id alone is not enough: the same id under two table names gives two rows.
    static constexpr std::array<std::string_view, 2> primaryKeyColumns{"table_name", "record_id"};
};

using SyncFieldClocksCompanion = Companion<SyncFieldClocksTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncFieldClocksTable)
