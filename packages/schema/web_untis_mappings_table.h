/*
 * Stores which WebUntis class and subject ids belong to a class, one row per link. The table type
 * maps the row struct to its columns, and the companion carries writes that may leave columns out.
 * Of the two indexes, one finds links by their WebUntis pair and the other keeps the same link
 * from being stored twice.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A link between a class and a WebUntis (class, subject) pair, whose imported lessons belong to it.
struct WebUntisMapping
{
    QString id;
    QString classId;
    qint64 untisClassId;
    qint64 untisSubjectId;
    bool isPrimary;
    Instant updatedAt;

    friend bool operator==(const WebUntisMapping&, const WebUntisMapping&) = default;
};

struct WebUntisMappingsTable : TableDefinition<WebUntisMappingsTable, WebUntisMapping>
{
    static constexpr std::string_view sqlName = "web_untis_mappings";
    static constexpr std::string_view rowName = "WebUntisMapping";
    static constexpr std::string_view companionName = "WebUntisMappingsCompanion";
    static constexpr int schemaPosition = 17;
    // With foreign keys enforced, deleting a class also deletes its links through the cascade, and
    // a link to an unknown class id is refused.
    static constexpr auto columnList =
        std::tuple(column<&WebUntisMapping::id>("id", "id"),
                   column<&WebUntisMapping::classId>("class_id", "classId")
                       .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
                   column<&WebUntisMapping::untisClassId>("untis_class_id", "untisClassId"),
                   column<&WebUntisMapping::untisSubjectId>("untis_subject_id", "untisSubjectId"),
                   column<&WebUntisMapping::isPrimary>("is_primary", "isPrimary").withDefault("0"),
                   column<&WebUntisMapping::updatedAt>("updated_at", "updatedAt")
                       .withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // With (A, 5, 7) stored, a second (A, 5, 7) is refused even if its is_primary differs,
        // while (B, 5, 7) is accepted. The unique index leads with class_id, so a search by the
        // WebUntis pair alone relies on the first index.
        return {{16, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_web_untis_mappings_untis_ids ON "
                                    "web_untis_mappings (untis_class_id, untis_subject_id)")},
                {17, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_web_untis_mappings_triple ON "
                                    "web_untis_mappings (class_id, untis_class_id, untis_subject_id)")}};
    }
};

using WebUntisMappingsCompanion = Companion<WebUntisMappingsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::WebUntisMappingsTable)
