/*
 * Describes a key-value table of texts. The key column is the primary key, so a key has at most
 * one value, and storing another means replacing or updating its row.
 */
#pragma once

#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A device-local value of the database that is never synchronised.
struct LocalPref
{
    QString key;
    QString value;

    friend bool operator==(const LocalPref&, const LocalPref&) = default;
};

struct LocalPrefsTable : TableDefinition<LocalPrefsTable, LocalPref>
{
    static constexpr std::string_view sqlName = "local_prefs";
    static constexpr std::string_view rowName = "LocalPref";
    static constexpr std::string_view companionName = "LocalPrefsCompanion";
    // Places the table just before the view, which has position 28, in allSchemaEntities().
    static constexpr int schemaPosition = 27;
    static constexpr auto columnList =
        std::tuple(column<&LocalPref::key>("key", "key"), column<&LocalPref::value>("value", "value"));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"key"};
};

using LocalPrefsCompanion = Companion<LocalPrefsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::LocalPrefsTable)
