/*
 * Stores a class with its weights and grading systems, and is the table that schedules and
 * room_elements point to. With foreign keys switched on, deleting a row here also deletes their
 * rows. Change a class with an update or upsert, not with INSERT OR REPLACE, which deletes the old
 * row first and so sets off the cascade.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// A class of one school year with its grading setup; the parent of most class-register data.
struct SchoolClass
{
    QString id;
    QString encryptedName;
    std::optional<QString> encryptedSubject;
    // Plain text without a REFERENCES clause, so a class can be stored whether or not school_years
    // has a matching row.
    QString schoolYear;
    // The three weights are required and have no default, so an insert has to give them all.
    qint64 semester1OralWeight;
    qint64 semester2OralWeight;
    qint64 semester1Weight;
    QString examGradingSystem;
    QString participationSystem;
    std::optional<QString> encryptedRoomSize;
    // Empty means that no index is stored, which is different from a stored 0.
    std::optional<qint64> colorIndex;
    Instant updatedAt;

    friend bool operator==(const SchoolClass&, const SchoolClass&) = default;
};

struct SchoolClassesTable : TableDefinition<SchoolClassesTable, SchoolClass>
{
    static constexpr std::string_view sqlName = "school_classes";
    static constexpr std::string_view rowName = "SchoolClass";
    static constexpr std::string_view companionName = "SchoolClassesCompanion";
    static constexpr int schemaPosition = 1;
    // The minimum length of 1 on encrypted_name applies to the ciphertext: it rules out an empty
    // text but says nothing about the length of the name itself.
    static constexpr auto columnList = std::tuple(
        column<&SchoolClass::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&SchoolClass::encryptedName>("encrypted_name", "encryptedName").withMinLength(1),
        column<&SchoolClass::encryptedSubject>("encrypted_subject", "encryptedSubject"),
        column<&SchoolClass::schoolYear>("school_year", "schoolYear"),
        column<&SchoolClass::semester1OralWeight>("semester1_oral_weight", "semester1OralWeight"),
        column<&SchoolClass::semester2OralWeight>("semester2_oral_weight", "semester2OralWeight"),
        column<&SchoolClass::semester1Weight>("semester1_weight", "semester1Weight"),
        column<&SchoolClass::examGradingSystem>("exam_grading_system", "examGradingSystem"),
        column<&SchoolClass::participationSystem>("participation_system", "participationSystem"),
        column<&SchoolClass::encryptedRoomSize>("encrypted_room_size", "encryptedRoomSize"),
        column<&SchoolClass::colorIndex>("color_index", "colorIndex"),
        column<&SchoolClass::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};
};

using SchoolClassesCompanion = Companion<SchoolClassesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SchoolClassesTable)
