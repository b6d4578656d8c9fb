/*
 * Declares the table of synchronised settings: the row as the program holds it, its mapping to
 * SQL, and the companion for inserts and updates. A setting is found by its key, so there is at
 * most one row per key.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A synchronised setting of the teacher; the value is a ciphertext bound to the key.
struct AppSetting
{
    QString key;
    QString value;
    Instant updatedAt;

    friend bool operator==(const AppSetting&, const AppSetting&) = default;
};

struct AppSettingsTable : TableDefinition<AppSettingsTable, AppSetting>
{
    static constexpr std::string_view sqlName = "app_settings";
    static constexpr std::string_view rowName = "AppSetting";
    static constexpr std::string_view companionName = "AppSettingsCompanion";
    static constexpr int schemaPosition = 12;
    // An insert must give key and value, in this order. The time is filled in when an insert
    // leaves it out; an update has to set it, or the old one stays.
    static constexpr auto columnList = std::tuple(
        column<&AppSetting::key>("key", "key"), column<&AppSetting::value>("value", "value"),
        column<&AppSetting::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"key"};
};

using AppSettingsCompanion = Companion<AppSettingsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::AppSettingsTable)
