#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// The stored bounds of a school year; the id is derived from the label, so every device finds the same row.
// This row type is not the domain value SchoolYear of packages/core (that one lives outside db).
struct SchoolYear
{
    QString id;
    QString encryptedLabel;
    QString encryptedConfig;
    Instant updatedAt;

    friend bool operator==(const SchoolYear&, const SchoolYear&) = default;
};

struct SchoolYearsTable : TableDefinition<SchoolYearsTable, SchoolYear>
{
    static constexpr std::string_view sqlName = "school_years";
    static constexpr std::string_view rowName = "SchoolYear";
    static constexpr std::string_view companionName = "SchoolYearsCompanion";
    static constexpr int schemaPosition = 8;
    static constexpr auto columnList = std::tuple(
        column<&SchoolYear::id>("id", "id"), column<&SchoolYear::encryptedLabel>("encrypted_label", "encryptedLabel"),
        column<&SchoolYear::encryptedConfig>("encrypted_config", "encryptedConfig"),
        column<&SchoolYear::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};
};

using SchoolYearsCompanion = Companion<SchoolYearsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SchoolYearsTable)
