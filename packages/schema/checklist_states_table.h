/*
 * Declares the table that links checklists and pupils, one row per pair with its tick. Row, SQL
 * mapping and companion work as in the other tables, but the id is made from the two foreign ids
 * instead of being generated. A row goes as soon as either its checklist or its pupil is deleted.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// The tick of one pupil in one checklist; the id is "<checklist id>:<student id>".
struct ChecklistState
{
    QString id;
    QString checklistId;
    QString studentId;
    bool checked;
    Instant updatedAt;

    friend bool operator==(const ChecklistState&, const ChecklistState&) = default;
};

struct ChecklistStatesTable : TableDefinition<ChecklistStatesTable, ChecklistState>
{
    static constexpr std::string_view sqlName = "checklist_states";
    static constexpr std::string_view rowName = "ChecklistState";
    static constexpr std::string_view companionName = "ChecklistStatesCompanion";
    static constexpr int schemaPosition = 11;
    // The id has no default, so an insert must give it along with both foreign ids: insert(id,
    // checklistId, studentId). A tick left out of the insert is stored as 0 by SQLite itself, not
    // by the companion.
    static constexpr auto columnList = std::tuple(
        column<&ChecklistState::id>("id", "id"),
        column<&ChecklistState::checklistId>("checklist_id", "checklistId")
            .withConstraint("REFERENCES checklists (id) ON DELETE CASCADE"),
        column<&ChecklistState::studentId>("student_id", "studentId")
            .withConstraint("REFERENCES students (id) ON DELETE CASCADE"),
        column<&ChecklistState::checked>("checked", "checked").withDefault("0"),
        column<&ChecklistState::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // The first two indexes let a deleted checklist or pupil find its rows without a full
        // scan. The unique one holds the rule of one row per pair even if an id was built in
        // another way, so a second row for the same pair fails.
        return {{10, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_checklist_states_checklist_id ON "
                                    "checklist_states (checklist_id)")},
                {11, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_checklist_states_student_id ON "
                                    "checklist_states (student_id)")},
                {20, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_checklist_states_pair ON "
                                    "checklist_states (checklist_id, student_id)")}};
    }
};

using ChecklistStatesCompanion = Companion<ChecklistStatesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::ChecklistStatesTable)
