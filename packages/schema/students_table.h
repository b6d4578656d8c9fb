/*
 * Declares the table students: a row struct and the definition that TableDefinition turns into
 * SQL, row mapping and column metadata. Each row belongs to a school class through class_id, and
 * student_events refers back to the id declared here.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// A pupil of one class; names and seat are field ciphertexts bound to the row id.
struct Student
{
    // Keep the fields in the order of columnList: rows are built by position, and swapped QString
    // fields would go unnoticed by the compiler.
    QString id;
    QString classId;
    QString encryptedFirstName;
    QString encryptedLastName;
    // The optional makes the column nullable; the other columns are created NOT NULL.
    std::optional<QString> seat;
    Instant updatedAt;

    friend bool operator==(const Student&, const Student&) = default;
};

struct StudentsTable : TableDefinition<StudentsTable, Student>
{
    static constexpr std::string_view sqlName = "students";
    static constexpr std::string_view rowName = "Student";
    static constexpr std::string_view companionName = "StudentsCompanion";
    // Places this table ahead of student_events, at 14, which references it.
    static constexpr int schemaPosition = 2;
    // The client defaults of id and updated_at mean that an insert need not supply them. The
    // class, both names and, by its nullability, not the seat are required.
    static constexpr auto columnList = std::tuple(
        column<&Student::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&Student::classId>("class_id", "classId")
            .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
        column<&Student::encryptedFirstName>("encrypted_first_name", "encryptedFirstName"),
        column<&Student::encryptedLastName>("encrypted_last_name", "encryptedLastName"),
        column<&Student::seat>("seat", "seat"),
        column<&Student::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // Serves lookups by class, including the search for dependent rows when a class is deleted
        // and the cascade runs.
        return {{1, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_students_class_id ON students (class_id)")}};
    }
};

using StudentsCompanion = Companion<StudentsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::StudentsTable)
