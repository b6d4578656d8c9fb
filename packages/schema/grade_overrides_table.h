/*
 * Stores results set by hand, at most one for each pupil, scope and kind. The row keeps scope and
 * kind as text, the CHECK constraints limit that text to the wire names of the two enumerations,
 * and the unique index stops a second row for the same key. A writer therefore has to use the
 * names from toWire and update the existing row when the key is taken.
 */
#pragma once

#include "packages/core/grading/grade_override_kind.h"
#include "packages/core/grading/grade_scope.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik::db {

// A value the teacher sets in place of a computed oral, participation or total result of a pupil.
struct GradeOverride
{
    QString id;
    QString studentId;
    QString scope;
    QString kind;
    // Required, unlike the note: a note cannot be stored here without a value.
    QString encryptedValue;
    std::optional<QString> encryptedNote;
    QString gradingSystemId;
    Instant updatedAt;

    friend bool operator==(const GradeOverride&, const GradeOverride&) = default;
};

struct GradeOverridesTable : TableDefinition<GradeOverridesTable, GradeOverride>
{
    static constexpr std::string_view sqlName = "grade_overrides";
    static constexpr std::string_view rowName = "GradeOverride";
    static constexpr std::string_view companionName = "GradeOverridesCompanion";
    static constexpr int schemaPosition = 5;
    static constexpr auto columnList = std::tuple(
        column<&GradeOverride::id>("id", "id"),
        column<&GradeOverride::studentId>("student_id", "studentId")
            .withConstraint("REFERENCES students (id) ON DELETE CASCADE"),
        column<&GradeOverride::scope>("scope", "scope"), column<&GradeOverride::kind>("kind", "kind"),
        column<&GradeOverride::encryptedValue>("encrypted_value", "encryptedValue"),
        column<&GradeOverride::encryptedNote>("encrypted_note", "encryptedNote"),
        column<&GradeOverride::gradingSystemId>("grading_system_id", "gradingSystemId"),
        column<&GradeOverride::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    // Takes the spelling from toWire so that SQL and the enumerations agree. The values are listed
    // one by one, so a new one is rejected until it is added here. SQLite keeps the CHECK a table
    // was created with, so an existing table has to be rebuilt to accept it.
    static QStringList customConstraints()
    {
        const QStringList scopes{toWire(GradeScope::semester1), toWire(GradeScope::semester2),
                                 toWire(GradeScope::year)};
        const QStringList kinds{toWire(GradeOverrideKind::oral), toWire(GradeOverrideKind::participation),
                                toWire(GradeOverrideKind::total)};
        return {QStringLiteral("CHECK (scope IN (%1))").arg(sqlValues(scopes)),
                QStringLiteral("CHECK (kind IN (%1))").arg(sqlValues(kinds))};
    }
    static QList<IndexDefinition> indexes()
    {
        // Three scopes times three kinds allow up to nine rows per pupil. SQLite treats NULLs as
        // distinct in a unique index, but none of the three key fields is optional, so the key has
        // no such gap.
        return {{18, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_grade_overrides_key ON "
                                    "grade_overrides (student_id, scope, kind)")},
                {19, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_grade_overrides_student_id ON "
                                    "grade_overrides (student_id)")}};
    }
};

using GradeOverridesCompanion = Companion<GradeOverridesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::GradeOverridesTable)
