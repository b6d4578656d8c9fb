/*
 * Keeps two sorts of grade in one table, told apart by whether assessment_id is NULL. The CHECK
 * constraints make each row exactly one of the two and demand a value or a note, and two partial
 * unique indexes then give each sort its own key. Constraints and indexes rely on the same NULL
 * rule, so a change to it has to be carried through both.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// One grade of a pupil: for an assessment (assessment_id set, date NULL) or the participation grade of a
// day (assessment_id NULL, date set).
struct Grade
{
    QString id;
    QString studentId;
    std::optional<QString> assessmentId;
    std::optional<CalendarDay> date;
    QString gradingSystemId;
    // May be empty when encryptedNote is set, so a reader has to expect a grade that is only a
    // note.
    std::optional<QString> encryptedValue;
    std::optional<QString> encryptedNote;
    Instant updatedAt;

    friend bool operator==(const Grade&, const Grade&) = default;
};

struct GradesTable : TableDefinition<GradesTable, Grade>
{
    static constexpr std::string_view sqlName = "grades";
    static constexpr std::string_view rowName = "Grade";
    static constexpr std::string_view companionName = "GradesCompanion";
    static constexpr int schemaPosition = 4;
    static constexpr auto columnList = std::tuple(
        column<&Grade::id>("id", "id"),
        column<&Grade::studentId>("student_id", "studentId")
            .withConstraint("REFERENCES students (id) ON DELETE CASCADE"),
        column<&Grade::assessmentId>("assessment_id", "assessmentId")
            .withConstraint("REFERENCES assessments (id) ON DELETE CASCADE"),
        column<&Grade::date>("date", "date"), column<&Grade::gradingSystemId>("grading_system_id", "gradingSystemId"),
        column<&Grade::encryptedValue>("encrypted_value", "encryptedValue"),
        column<&Grade::encryptedNote>("encrypted_note", "encryptedNote"),
        column<&Grade::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints()
    {
        // IS NULL yields 0 or 1, never NULL, so the second CHECK always decides: assessment set
        // and date empty gives 0 = 0 and passes; both set gives 0 = 1 and both empty gives 1 = 0,
        // which fail.
        return {QStringLiteral("CONSTRAINT ck_grades_value_or_note "
                               "CHECK (encrypted_value IS NOT NULL OR encrypted_note IS NOT NULL)"),
                QStringLiteral("CHECK ((assessment_id IS NULL) = (date IS NOT NULL))")};
    }
    static QList<IndexDefinition> indexes()
    {
        // The WHERE clauses split the rows between the two unique indexes: one grade per pupil and
        // assessment, and one per pupil and day without an assessment. An upsert that names one of
        // these keys as its conflict target has to repeat the WHERE clause, or SQLite finds no
        // matching index.
        return {{2, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_grades_student_id ON grades (student_id)")},
                {3, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_grades_assessment_id ON grades (assessment_id)")},
                {13, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_grades_date ON grades (date)")},
                {23, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_grades_assessment ON "
                                    "grades (student_id, assessment_id) WHERE assessment_id IS NOT NULL")},
                {24, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_grades_day ON "
                                    "grades (student_id, date) WHERE assessment_id IS NULL")}};
    }
};

using GradesCompanion = Companion<GradesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::GradesTable)
