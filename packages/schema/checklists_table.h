/*
 * Declares the table of checklists, the columns a class can be ticked in: the row, its SQL mapping
 * and the companion for writing it. The ticks themselves are rows of another table that refer to
 * the id here, and a checklist goes when its class is deleted.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A named yes/no column of a class that the teacher ticks per pupil.
struct Checklist
{
    QString id;
    QString classId;
    QString encryptedName;
    bool hidden;
    Instant updatedAt;

    friend bool operator==(const Checklist&, const Checklist&) = default;
};

struct ChecklistsTable : TableDefinition<ChecklistsTable, Checklist>
{
    static constexpr std::string_view sqlName = "checklists";
    static constexpr std::string_view rowName = "Checklist";
    static constexpr std::string_view companionName = "ChecklistsCompanion";
    static constexpr int schemaPosition = 10;
    // Only class and name must be given on insert: the layer generates the id and the time, and
    // SQLite stores 0 for a hidden flag that is left out.
    static constexpr auto columnList = std::tuple(
        column<&Checklist::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&Checklist::classId>("class_id", "classId")
            .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
        column<&Checklist::encryptedName>("encrypted_name", "encryptedName"),
        column<&Checklist::hidden>("hidden", "hidden").withDefault("0"),
        column<&Checklist::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // Serves reading the checklists of a class, and the cascade when the class is deleted.
        return {{9, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_checklists_class_id ON checklists (class_id)")}};
    }
};

using ChecklistsCompanion = Companion<ChecklistsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::ChecklistsTable)
