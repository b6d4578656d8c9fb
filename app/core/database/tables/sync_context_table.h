#pragma once

#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

namespace sorvantik::db {

// The one row of flags of the local database. The creation adds is_readonly by ALTER TABLE; it is
// reached only by SQL and is no field of the row.
struct SyncContextData
{
    qint64 isSyncing;

    friend bool operator==(const SyncContextData&, const SyncContextData&) = default;
};

struct SyncContextTable : TableDefinition<SyncContextTable, SyncContextData>
{
    static constexpr std::string_view sqlName = "sync_context";
    static constexpr std::string_view rowName = "SyncContextData";
    static constexpr std::string_view companionName = "";
    static constexpr int schemaPosition = 19;
    static constexpr auto columnList =
        std::tuple(column<&SyncContextData::isSyncing>("is_syncing", "isSyncing").withDefault("0"));
};

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncContextTable)
