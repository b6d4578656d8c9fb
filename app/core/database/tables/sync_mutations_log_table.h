/*
 * Holds local changes until the server has accepted them. The capture triggers insert a row with
 * the record, the operation, the changed fields and a stamp from the clock row; status,
 * retry_count, next_retry_at and last_error describe how sending it stands. Rows start as pending,
 * and a partial index limits those in another state to one per record.
 */
#pragma once

#include "app/core/database/tables/outbox_status.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// The outbox: one row per captured local change that the server has not accepted yet.
struct SyncMutationsLogData
{
    QString id;
    QString entityTable;
    QString recordId;
    QString operationType;
    // For an update, the JSON array built by changedFieldsExpression(), without the key column and
    // updated_at.
    QString changedFields;
    // Together with captureCounter the stamp of the clock row right after its tick, so a later
    // capture gets a larger stamp even when the device time was set back.
    qint64 captureWallUs;
    qint64 captureCounter;
    std::optional<QString> fieldCaptures;
    OutboxStatus status;
    qint64 retryCount;
    std::optional<Instant> nextRetryAt;
    std::optional<QString> lastError;

    friend bool operator==(const SyncMutationsLogData&, const SyncMutationsLogData&) = default;
};

struct SyncMutationsLogTable : TableDefinition<SyncMutationsLogTable, SyncMutationsLogData>
{
    static constexpr std::string_view sqlName = "sync_mutations_log";
    static constexpr std::string_view rowName = "SyncMutationsLogData";
    static constexpr std::string_view companionName = "SyncMutationsLogCompanion";
    static constexpr int schemaPosition = 18;
    // withDefault takes an SQL expression, so the text 'pending' carries its own quotes while the
    // number 0 stands bare.
    static constexpr auto columnList =
        std::tuple(column<&SyncMutationsLogData::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
                   column<&SyncMutationsLogData::entityTable>("table_name", "entityTable"),
                   column<&SyncMutationsLogData::recordId>("record_id", "recordId"),
                   column<&SyncMutationsLogData::operationType>("operation_type", "operationType"),
                   column<&SyncMutationsLogData::changedFields>("changed_fields", "changedFields"),
                   column<&SyncMutationsLogData::captureWallUs>("capture_wall_us", "captureWallUs"),
                   column<&SyncMutationsLogData::captureCounter>("capture_counter", "captureCounter"),
                   column<&SyncMutationsLogData::fieldCaptures>("field_captures", "fieldCaptures"),
                   column<&SyncMutationsLogData::status>("status", "status").withDefault("'pending'"),
                   column<&SyncMutationsLogData::retryCount>("retry_count", "retryCount").withDefault("0"),
                   column<&SyncMutationsLogData::nextRetryAt>("next_retry_at", "nextRetryAt"),
                   column<&SyncMutationsLogData::lastError>("last_error", "lastError"));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints()
    {
        // field_captures may be NULL, but a text in it has to be well-formed JSON; operation_type
        // is compared as written, so 'insert' is refused.
        return {QStringLiteral("CHECK (operation_type IN ('INSERT', 'UPDATE', 'DELETE'))"),
                QStringLiteral("CHECK (capture_counter BETWEEN 0 AND 9999)"),
                QStringLiteral("CHECK (field_captures IS NULL OR json_valid(field_captures))")};
    }
    static QList<IndexDefinition> indexes()
    {
        // Pending rows are outside the index, so a record may have several. One failed and one
        // quarantined row of the same record already collide, since the index covers both states
        // together.
        return {{27, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_outbox_non_pending ON sync_mutations_log "
                                    "(table_name, record_id) WHERE status != 'pending'")}};
    }
};

using SyncMutationsLogCompanion = Companion<SyncMutationsLogTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncMutationsLogTable)
