/*
 * Stores the furniture in a class's room, with no unique index to limit how many pieces a class
 * has. The type is text checked against RoomElementType::all(), and each row belongs to a row of
 * school_classes and is deleted with it.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/core/room_element_type.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik::db {

// A piece of fixed furniture on a class's seating plan; its position is a ciphertext.
struct RoomElement
{
    QString id;
    QString classId;
    QString type;
    bool vertical;
    // Optional, so a piece can be stored without a position and readers have to handle the empty
    // case.
    std::optional<QString> encryptedPos;
    Instant updatedAt;

    friend bool operator==(const RoomElement&, const RoomElement&) = default;
};

struct RoomElementsTable : TableDefinition<RoomElementsTable, RoomElement>
{
    static constexpr std::string_view sqlName = "room_elements";
    static constexpr std::string_view rowName = "RoomElement";
    static constexpr std::string_view companionName = "RoomElementsCompanion";
    static constexpr int schemaPosition = 9;
    // vertical defaults to "0", which SqlType<bool> reads as false. The cascade on class_id takes
    // effect only on connections where SQLite's foreign keys are switched on.
    static constexpr auto columnList = std::tuple(
        column<&RoomElement::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&RoomElement::classId>("class_id", "classId")
            .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
        column<&RoomElement::type>("type", "type"),
        column<&RoomElement::vertical>("vertical", "vertical").withDefault("0"),
        column<&RoomElement::encryptedPos>("encrypted_pos", "encryptedPos"),
        column<&RoomElement::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints()
    {
        // The list comes from all(), so a type added there enters the CHECK of newly created
        // tables without a change here; a table that already exists keeps its old list.
        return {QStringLiteral("CHECK (type IN (%1))").arg(sqlValues(RoomElementType::all()))};
    }
    static QList<IndexDefinition> indexes()
    {
        // Lets the cascade and look-ups by class find the rows without scanning the whole table.
        return {{8, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_room_elements_class_id ON "
                                   "room_elements (class_id)")}};
    }
};

using RoomElementsCompanion = Companion<RoomElementsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::RoomElementsTable)
