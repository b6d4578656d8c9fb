/*
 * Declares the table of assessments: the row, its mapping to SQL columns, constraints and an
 * index, and the companion for writing it. Each assessment belongs to a class through a foreign
 * key and goes when that class is deleted.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A written or oral assessment of a class in one semester; name, type and weight are ciphertexts.
struct Assessment
{
    QString id;
    QString classId;
    QString encryptedName;
    QString type;
    // Either 1 or 2; the table's CHECK refuses any other number.
    qint64 semester;
    QString weight;
    CalendarDay date;
    Instant updatedAt;

    friend bool operator==(const Assessment&, const Assessment&) = default;
};

struct AssessmentsTable : TableDefinition<AssessmentsTable, Assessment>
{
    static constexpr std::string_view sqlName = "assessments";
    static constexpr std::string_view rowName = "Assessment";
    static constexpr std::string_view companionName = "AssessmentsCompanion";
    static constexpr int schemaPosition = 3;
    // The order here is the order of arguments for AssessmentsCompanion::insert: class, name,
    // type, semester, weight, date. Several of them are plain texts, so swapping two such columns
    // still compiles but stores the values in the wrong places.
    static constexpr auto columnList = std::tuple(
        column<&Assessment::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&Assessment::classId>("class_id", "classId")
            .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
        column<&Assessment::encryptedName>("encrypted_name", "encryptedName"),
        column<&Assessment::type>("type", "type"), column<&Assessment::semester>("semester", "semester"),
        column<&Assessment::weight>("weight", "weight"), column<&Assessment::date>("date", "date"),
        column<&Assessment::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    // SQLite enforces this when a row is written; the companion's validateIntegrity does not look
    // at it.
    static QStringList customConstraints() { return {QStringLiteral("CHECK (semester IN (1, 2))")}; }
    static QList<IndexDefinition> indexes()
    {
        // SQLite creates no index for a foreign key by itself. Without this one, deleting a class
        // would scan the whole table for its assessments.
        return {{4, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_assessments_class_id ON assessments (class_id)")}};
    }
};

using AssessmentsCompanion = Companion<AssessmentsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::AssessmentsTable)
