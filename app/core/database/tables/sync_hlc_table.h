/*
 * Declares the clock row that the capture triggers tick and then read for the stamp of an outbox
 * entry. Wall part and counter belong together as one stamp, in which the wall part counts first.
 * Constraints hold the row to id 1 and both counters to at most four digits.
 */
#pragma once

#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// The clock row: exactly one row with id 1, the device's hybrid logical clock and what it has seen
// of the server. Written only by SQL statements, so there is no companion.
struct SyncHlcData
{
    qint64 id;
    qint64 wallUs;
    qint64 counter;
    qint64 offsetUs;
    std::optional<qint64> serverSeenUs;
    qint64 seenWallUs;
    qint64 seenCounter;
    std::optional<QString> watermark;
    qint64 conflictAckSeq;

    friend bool operator==(const SyncHlcData&, const SyncHlcData&) = default;
};

struct SyncHlcTable : TableDefinition<SyncHlcTable, SyncHlcData>
{
    static constexpr std::string_view sqlName = "sync_hlc";
    static constexpr std::string_view rowName = "SyncHlcData";
    static constexpr std::string_view companionName = "";
    static constexpr int schemaPosition = 24;
    static constexpr auto columnList = std::tuple(
        column<&SyncHlcData::id>("id", "id"), column<&SyncHlcData::wallUs>("wall_us", "wallUs"),
        column<&SyncHlcData::counter>("counter", "counter"), column<&SyncHlcData::offsetUs>("offset_us", "offsetUs"),
        column<&SyncHlcData::serverSeenUs>("server_seen_us", "serverSeenUs"),
        column<&SyncHlcData::seenWallUs>("seen_wall_us", "seenWallUs"),
        column<&SyncHlcData::seenCounter>("seen_counter", "seenCounter"),
        column<&SyncHlcData::watermark>("watermark", "watermark"),
        column<&SyncHlcData::conflictAckSeq>("conflict_ack_seq", "conflictAckSeq").withDefault("0"));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    // With id as primary key, the first CHECK leaves room for one row: a second with id 1 breaks
    // the key, one with id 2 the CHECK. Neither makes the row exist; clockRowGuardStatement()
    // keeps it from being deleted.
    static QStringList customConstraints()
    {
        // At counter 9999 a tick has to move wall_us on by one microsecond, as 10000 would be
        // refused here.
        return {QStringLiteral("CHECK (id = 1)"), QStringLiteral("CHECK (counter BETWEEN 0 AND 9999)"),
                QStringLiteral("CHECK (seen_counter BETWEEN 0 AND 9999)")};
    }
};

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncHlcTable)
