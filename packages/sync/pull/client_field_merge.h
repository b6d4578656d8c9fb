#pragma once

#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/sync_record_json.h"

#include <optional>

namespace sorvantik {

// A pulled row merged over the local one, and the field clocks to store with it.
struct ClientMergeResult
{
    SyncRecordJson row;
    FieldClockMap clocks;

    friend bool operator==(const ClientMergeResult&, const ClientMergeResult&) = default;
};

// The server's value wins field by field, except the open fields (local edits the server has not
// accepted yet), which keep their local value and clock. The meta columns are never merged;
// "updated_at" follows the incoming row unless open fields remain and it is not newer.
ClientMergeResult mergeIncomingRecord(const SyncRecordJson& incoming, const FieldClockMap& localClocks,
                                      SyncRecordJson localRow, const ColumnSet& openFields,
                                      const std::optional<FieldClockMap>& incomingClocks);

}  // namespace sorvantik
